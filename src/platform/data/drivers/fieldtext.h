#pragma once
// Text fields of the outside files: Windows-1250 bytes cut to the field's width.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "platform/data/value.h"

namespace platform::data::fieldtext {

// The value's text in Windows-1250, cut to `width` bytes (not padded).
QByteArray encode(const Value& value, int width);
// The first `width` bytes as text, without trailing blanks.
QString decode(QByteArrayView bytes, int width);
// Bytes without their trailing blanks.
QByteArrayView clipped(QByteArrayView bytes);

}  // namespace platform::data::fieldtext
