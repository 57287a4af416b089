/*
 * Moves records between a file of lines and the derived driver's encodeLine and decodeLine, and
 * handles the line ends itself. The open file is handed in through startReading or startWriting;
 * source_ and target_ only borrow it until stopReading, finishWriting or dropWriting lets it go,
 * so readRecord and writeRecord must fall in between.
 */
#include "platform/data/drivers/textlinesfile.h"

#include <QFile>
#include <QSaveFile>

namespace platform::data {

namespace {
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
}

TextLinesFile::TextLinesFile(const FileDef& def) : ExternalFile(def)
{
    for (const FieldDef& field : fields())
        if (field.type != FieldType::Text)
            refuseDefinition(QStringLiteral("field %1 is not text").arg(QLatin1StringView(field.name)));
}

FileError TextLinesFile::startReading(QFile& file)
{
    source_ = &file;
    return {};
}

FileError TextLinesFile::readRecord(RecordValues& record)
{
    if (source_->atEnd())
        return fail(RecordNotFound);
    QByteArray line = source_->readLine();
    // Even an empty line brings its line end, so an empty result before the end of the file means
    // the read failed.
    if (line.isEmpty())
        return fail(StoreFailure, source_->errorString());
    // LF must go first, as CR stands before it: "AB\r\n" and "AB\n" both give AB.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    record = decodeLine(line);
    return {};
}

void TextLinesFile::stopReading()
{
    source_ = nullptr;
}

FileError TextLinesFile::put(const QByteArray& bytes)
{
    if (target_->write(bytes) != bytes.size())
        return fail(StoreFailure, target_->errorString());
    return {};
}

FileError TextLinesFile::startWriting(QSaveFile& target, QFile* existing)
{
    target_ = &target;
    if (!existing)
        return {};
    // The present lines are kept byte for byte; a last line without its
    // line end gets one, so that the first new record starts a line.
    const QByteArray present = existing->readAll();
    if (existing->error() != QFileDevice::NoError)
        return fail(StoreFailure, existing->errorString());
    if (FileError e = put(present))
        return e;
    // An empty file gets no line end, as that would read back as an empty first record.
    return present.isEmpty() || present.endsWith('\n') ? FileError{} : put(kLineEnd);
}

FileError TextLinesFile::writeRecord(const RecordValues& record)
{
    const QByteArray line = encodeLine(record);
    // A line break inside a value would split the record into two.
    if (line.contains('\r') || line.contains('\n'))
        return fail(StoreFailure, QStringLiteral("a value holds a line break"));
    return put(line + kLineEnd);
}

FileError TextLinesFile::finishWriting()
{
    // Only the borrowed pointer is dropped; the save file is not committed here.
    target_ = nullptr;
    return {};
}

void TextLinesFile::dropWriting()
{
    target_ = nullptr;
}

}  // namespace platform::data
