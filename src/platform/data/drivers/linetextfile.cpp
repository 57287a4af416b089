/*
 * Lays the fields of a record end to end without separators, so writing and reading must walk
 * fields() in the same order with the same sizes.
 */
#include "platform/data/drivers/linetextfile.h"

#include "platform/data/drivers/fieldtext.h"

namespace platform::data {

LineTextFile::LineTextFile(const FileDef& def) : TextLinesFile(def) {}

QByteArray LineTextFile::encodeLine(const RecordValues& record) const
{
    QByteArray line;
    for (std::size_t i = 0; i < record.size(); ++i)
        line += fieldtext::encode(record[i], fields()[i].size).leftJustified(fields()[i].size, ' ');
    line.truncate(fieldtext::clipped(line).size());
    return line;
}

RecordValues LineTextFile::decodeLine(const QByteArray& line) const
{
    RecordValues record;
    qsizetype offset = 0;
    for (const FieldDef& field : fields()) {
        // Past the end of a line shortened by encodeLine(), mid() gives an empty array, so the
        // fields missing there read as empty text.
        record.emplace_back(fieldtext::decode(line.mid(offset, field.size), field.size));
        offset += field.size;
    }
    return record;
}

}  // namespace platform::data
