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
// The symbol fills the place; with `module` (mm) above 0 its narrowest bar is at most
// that wide, so that a short code keeps its proportions and takes only part of the
// place's width, at the side (or the centre) that `alignment` names.
PageBarcode makeBarcode(BarcodeType type, const QString& data, const QRectF& place, double module = 0,
                        Qt::Alignment alignment = Qt::AlignLeft);

}  // namespace platform::report
