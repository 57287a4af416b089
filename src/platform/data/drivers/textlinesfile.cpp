#include "platform/data/drivers/textlinesfile.h"

#include <QFile>
#include <QSaveFile>

namespace platform::data {

using namespace driver_error;

namespace {
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
}

TextLinesFile::TextLinesFile(const FileDef& def) : ExternalFile(def)
{
    for (const FieldDef& field : fields())
        if (field.type != FieldType::Text)
            refuseDefinition(QStringLiteral("field %1 is not text").arg(QLatin1StringView(field.name)));
}

int TextLinesFile::startReading(QFile& file)
{
    source_ = &file;
    return 0;
}

int TextLinesFile::readRecord(RecordValues& record)
{
    if (source_->atEnd())
        return fail(kEndOfFile, QStringLiteral("End of file"));
    QByteArray line = source_->readLine();
    if (line.isEmpty())
        return fail(kFileSystemError, source_->errorString());
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    record = decodeLine(line);
    return 0;
}

void TextLinesFile::stopReading()
{
    source_ = nullptr;
}

int TextLinesFile::put(const QByteArray& bytes)
{
    if (target_->write(bytes) != bytes.size())
        return fail(kFileSystemError, target_->errorString());
    return 0;
}

int TextLinesFile::startWriting(QSaveFile& target, QFile* existing)
{
    target_ = &target;
    if (!existing)
        return 0;
    // The present lines are kept byte for byte; a last line without its
    // line end gets one, so that the first new record starts a line.
    const QByteArray present = existing->readAll();
    if (existing->error() != QFileDevice::NoError)
        return fail(kFileSystemError, existing->errorString());
    if (const int rc = put(present))
        return rc;
    return present.isEmpty() || present.endsWith('\n') ? 0 : put(kLineEnd);
}

int TextLinesFile::writeRecord(const RecordValues& record)
{
    const QByteArray line = encodeLine(record);
    // A line break inside a value would split the record into two.
    if (line.contains('\r') || line.contains('\n'))
        return fail(kFileSystemError, QStringLiteral("A value holds a line break"));
    return put(line + kLineEnd);
}

int TextLinesFile::finishWriting()
{
    target_ = nullptr;
    return 0;
}

void TextLinesFile::dropWriting()
{
    target_ = nullptr;
}

}  // namespace platform::data
