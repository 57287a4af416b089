#pragma once
// A file error as the business messages give it.

#include <QString>

#include "platform/data/fileerrors.h"

namespace platform::data {

// The number and the text: "35 - Record Not Found".
inline QString codeAndText(const FileError& e)
{
    return QString::number(e.code) + QStringLiteral(" - ") + e.text;
}

}  // namespace platform::data
