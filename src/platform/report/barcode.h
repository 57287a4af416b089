#pragma once
// Bar codes through the bar-code library: the bars and the human-readable digits
// of one symbol, scaled into a place on the sheet.

#include <QRectF>
#include <QString>

#include "platform/report/pagemodel.h"

namespace platform::report {

// Code 39 takes digits, capital letters and "-. $/+%"; EAN-13 takes 12 digits (the
// check digit is added) or 13 with a correct check digit. Data the symbology
// refuses gives no bars and the library's reason in `error`.
PageBarcode makeBarcode(BarcodeType type, const QString& data, const QRectF& place);

}  // namespace platform::report
