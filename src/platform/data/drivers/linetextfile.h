#pragma once
// Line text: one record per line, its text fields one after the other at
// their byte widths, blank-padded (the fiscal program's files).
//
// A line is written without its trailing blanks, so a line holds at most the
// record's length and an empty record is an empty line. Reading pads a short
// line with blanks and drops whatever lies beyond the record's length.
// Only text fields can be held.

#include "platform/data/drivers/textlinesfile.h"

namespace platform::data {

class LineTextFile final : public TextLinesFile {
public:
    explicit LineTextFile(const FileDef& def);

private:
    QByteArray encodeLine(const RecordValues& record) const override;
    RecordValues decodeLine(const QByteArray& line) const override;
};

}  // namespace platform::data
