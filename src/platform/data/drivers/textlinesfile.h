#pragma once
// The common part of the text drivers: one record per line, lines ended by
// CR LF (a lone LF is accepted when reading), Windows-1250, text fields only.

#include <QByteArray>

#include "platform/data/drivers/externalfile.h"

namespace platform::data {

class TextLinesFile : public ExternalFile {
protected:
    explicit TextLinesFile(const FileDef& def);

    // The record as one line without its line end.
    virtual QByteArray encodeLine(const RecordValues& record) const = 0;
    // A line without its line end as a record.
    virtual RecordValues decodeLine(const QByteArray& line) const = 0;

private:
    FileError startReading(QFile& file) override;
    FileError readRecord(RecordValues& record) override;
    void stopReading() override;
    FileError startWriting(QSaveFile& target, QFile* existing) override;
    FileError writeRecord(const RecordValues& record) override;
    FileError finishWriting() override;
    void dropWriting() override;

    FileError put(const QByteArray& bytes);

    QFile* source_ = nullptr;
    QSaveFile* target_ = nullptr;
};

}  // namespace platform::data
