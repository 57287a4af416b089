#pragma once
// Separated text: one record per line, its text fields separated by a
// character and quoted with '"' (a quote inside a value doubled).
//
// Driver options: "/COMMA=n" sets the separator to the character of code n
// (',' without it); "/ALWAYSQUOTE=ON" quotes every field, else a field is
// quoted only when it holds the separator or a quote. Values are written
// without their trailing blanks. Reading takes quoted and unquoted fields:
// inside quotes nothing is trimmed; blanks around a quoted field are skipped;
// missing fields read as empty, surplus fields are ignored. Only text fields
// can be held.

#include "platform/data/drivers/textlinesfile.h"

namespace platform::data {

class SeparatedTextFile final : public TextLinesFile {
public:
    explicit SeparatedTextFile(const FileDef& def);

private:
    QByteArray encodeLine(const RecordValues& record) const override;
    RecordValues decodeLine(const QByteArray& line) const override;

    char separator_ = ',';
    bool alwaysQuote_ = false;
};

}  // namespace platform::data
