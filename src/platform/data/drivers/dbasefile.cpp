/*
 * Reads and writes dBase tables through shapelib, whose file access is redirected to Qt devices by
 * hooks. The constructor turns the field definitions into columns, and each opened table is
 * checked against them, since records are cut into cells by those widths. Reading goes straight to
 * the file and passes over deleted records; writing builds or extends the table in the memory
 * buffer content_, which reaches the target only in finishWriting(). Closing the shapelib handle
 * still writes to its device, so table_ must be reset before the buffer is read or closed.
 */
#include "platform/data/drivers/dbasefile.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include "platform/core/dates.h"
#include "platform/data/drivers/fieldtext.h"
#include "platform/data/drivers/shplibrary.h"
#include "platform/data/layout.h"

namespace platform::data {

namespace {

constexpr int kLanguageDriverWindows1250 = 0xC8;
constexpr int kDefaultNumericWidth = 18;
constexpr int kDefaultNumericDecimals = 2;
constexpr int kMaxColumnName = 10;
constexpr int kMaxColumnWidth = 254;

// shapelib reaches its files through hooks; these hand it a Qt device (the
// file being read, or the in-memory content being built) in place of the
// file it asks for by name. The device is set only while a table is opened
// or created; afterwards shapelib keeps it as its file handle. It has no
// companion code-page file: the code page is in the table's header.
thread_local QIODevice* tDevice = nullptr;
// The last error text from shapelib on this thread; cleared before an open, a record read or a
// record write so that an old message is not reported for a new failure.
thread_local QString tMessage;

// The library's functions; called only once a table was opened or made, which loaded it.
const ShpLibrary& dbf()
{
    return *shpLibrary();
}

// shapelib treats the handle as opaque, so the device pointer made into one by hookOpen comes back
// unchanged.
QIODevice* deviceOf(SAFile file)
{
    return reinterpret_cast<QIODevice*>(file);
}

// The name does not locate anything. Code-page names are refused because answering them with the
// device would make shapelib read table bytes as a code page.
SAFile hookOpen(const char* name, const char*)
{
    const std::string_view n(name);
    if (n.ends_with(".cpg") || n.ends_with(".CPG") || !tDevice)
        return nullptr;
    tDevice->seek(0);
    return reinterpret_cast<SAFile>(tDevice);
}

// Counts whole items, as fread does: 70 bytes read in items of 32 give 2. A read error (-1) and an
// item size of 0 both give 0, the latter without dividing.
SAOffset hookRead(void* data, SAOffset size, SAOffset count, SAFile file)
{
    const qint64 n = size ? deviceOf(file)->read(static_cast<char*>(data), qint64(size * count)) : 0;
    return n > 0 ? SAOffset(n) / size : 0;
}

SAOffset hookWrite(void* data, SAOffset size, SAOffset count, SAFile file)
{
    const qint64 n = size ? deviceOf(file)->write(static_cast<const char*>(data), qint64(size * count)) : 0;
    return n > 0 ? SAOffset(n) / size : 0;
}

// Follows fseek: 0 means success. The base is the current position, the end or the start, and the
// offset is added to it.
SAOffset hookSeek(SAFile file, SAOffset offset, int whence)
{
    QIODevice* device = deviceOf(file);
    const qint64 base = whence == SEEK_CUR ? device->pos() : whence == SEEK_END ? device->size() : 0;
    return device->seek(base + static_cast<qint64>(offset)) ? 0 : SAOffset(-1);
}

SAOffset hookTell(SAFile file)
{
    return SAOffset(deviceOf(file)->pos());
}

int hookFlush(SAFile)
{
    // Zero reports success; the device is either a file being read or a memory buffer, so there is
    // nothing to push out.
    return {};
}

int hookClose(SAFile)
{
    return {};  // the device belongs to the driver
}

int hookRemove(const char*)
{
    // Reports success without touching the disk: the table name given to shapelib is made up, and
    // deleting beside it could hit an unrelated file.
    return {};
}

void hookError(const char* message)
{
    // The text is copied, as the library's pointer need not outlast the call.
    tMessage = QString::fromLocal8Bit(message);
}

SAHooks deviceHooks()
{
    SAHooks hooks;
    // The defaults come first so that members not replaced below keep usable values.
    dbf().SASetupDefaultHooks(&hooks);
    hooks.FOpen = hookOpen;
    hooks.FRead = hookRead;
    hooks.FWrite = hookWrite;
    hooks.FSeek = hookSeek;
    hooks.FTell = hookTell;
    hooks.FFlush = hookFlush;
    hooks.FClose = hookClose;
    hooks.Remove = hookRemove;
    hooks.Error = hookError;
    return hooks;
}

QString notATable()
{
    return tMessage.isEmpty() ? QStringLiteral("not a dBase table") : tMessage;
}

// "NAME=T", "NAME=T(w)" or "NAME=T(w.d)".
const QRegularExpression kExternalColumn(QStringLiteral(R"(^\s*(\w+)\s*=\s*([CNDL])\s*(?:\(\s*(\d+)\s*(?:\.\s*(\d+)\s*)?\))?\s*$)"),
                                         QRegularExpression::CaseInsensitiveOption);

// Only a double needs the column's places to become a Decimal; decimals and whole numbers pass
// unchanged, and cellOf() applies the places when it makes the text.
Decimal decimalOf(const Value& value, int places)
{
    if (const auto* d = std::get_if<double>(&value))
        return Decimal::fromDouble(*d, places);
    if (const auto* d = std::get_if<Decimal>(&value))
        return *d;
    if (const auto* n = std::get_if<std::int64_t>(&value))
        return Decimal(static_cast<long long>(*n));
    return Decimal::numericValue(valueText(value).trimmed().toStdString());
}

}  // namespace

// Owns the shapelib handle. Closing a table opened for writing flushes its last record and header
// through the hooks, so the device must still be open when this is destroyed.
struct DBaseFile::Table {
    explicit Table(DBFHandle h) : handle(h) {}
    ~Table() { dbf().DBFClose(handle); }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    DBFHandle handle;
};

// Opens (access "rb" or "rb+") or, with a null access, creates the table on `device`.
FileError DBaseFile::openTable(QIODevice& device, const char* access)
{
    QString why;
    // Must succeed before dbf() is used, which dereferences the library pointer without a test.
    if (!shpLibrary(&why))
        return fail(StoreFailure, why);
    tDevice = &device;
    tMessage.clear();
    // A local is enough, because shapelib copies the hooks into the handle it returns.
    SAHooks hooks = deviceHooks();
    // 0xC8 gives "LDID/200", the form in which shapelib takes the language driver number for a new
    // table's header. An existing table is opened without it.
    const QByteArray codePage = "LDID/" + QByteArray::number(kLanguageDriverWindows1250);
    const DBFHandle handle = access ? dbf().DBFOpenLL("table.dbf", access, &hooks)
                                    : dbf().DBFCreateLL("table.dbf", codePage.constData(), &hooks);
    tDevice = nullptr;
    if (!handle)
        return fail(StoreFailure, notATable());
    table_ = std::make_unique<Table>(handle);
    return {};
}

DBaseFile::DBaseFile(const FileDef& def) : ExternalFile(def)
{
    for (const FieldDef& field : fields()) {
        const QString fieldName = QString::fromLatin1(field.name.data(), qsizetype(field.name.size()));
        const QString external = QString::fromLatin1(field.external.data(), qsizetype(field.external.size()));
        Column column;
        // Without an "=" in the external name the column carries the field's own name, and its
        // type and size follow from the field.
        column.name = fieldName.toLatin1();
        char wanted = 0;  // the type the external name asks for
        int width = 0;
        std::optional<int> decimals;
        if (external.contains(u'=')) {
            // "DEBIT=N(18.2)" gives name DEBIT, type N, width 18 and decimals 2; "VB=L" gives
            // width 0, meaning none stated, and no decimals.
            const QRegularExpressionMatch m = kExternalColumn.match(external);
            if (!m.hasMatch()) {
                refuseDefinition(QStringLiteral("external name %1 is not a dBase column").arg(external));
                continue;
            }
            column.name = m.captured(1).toUpper().toLatin1();
            wanted = m.captured(2).toUpper().at(0).toLatin1();
            width = m.captured(3).toInt();
            if (m.hasCaptured(4))
                decimals = m.captured(4).toInt();
        }

        bool suits = true;
        switch (field.type) {
        case FieldType::Text:
            if (wanted == 0 || wanted == 'C') {
                column.type = 'C';
                // A stated width wins over the field's size, so the column may be wider or
                // narrower than the field.
                column.width = width ? width : field.size;
            } else if (wanted == 'L') {
                column.type = 'L';
                column.width = 1;
            } else if (wanted == 'N' && width > 0) {
                column.type = 'N';
                column.width = width;
                column.decimals = decimals.value_or(0);
                // Marks a text field kept in a numeric column: it is read back as text, and a
                // blank stays blank instead of becoming zero.
                column.fromText = true;
            } else {
                suits = false;
            }
            break;
        case FieldType::Date:
            suits = wanted == 0 || wanted == 'D';
            column.type = 'D';
            column.width = 8;
            break;
        case FieldType::F64:
            suits = wanted == 0 || (wanted == 'N' && width > 0);
            column.type = 'N';
            column.width = width ? width : kDefaultNumericWidth;
            // The default of 2 decimals goes with a column that has no external type; "N(12)"
            // means 12 wide with 0 decimals.
            column.decimals = wanted ? decimals.value_or(0) : kDefaultNumericDecimals;
            break;
        default:
            suits = false;
            break;
        }
        // At most one complaint is recorded per field here. Decimals must be fewer than the width,
        // so N(2.2) is refused while N(3.2) passes.
        if (!suits)
            refuseDefinition(QStringLiteral("field %1 cannot be a dBase column %2").arg(fieldName, external));
        else if (column.name.isEmpty() || column.name.size() > kMaxColumnName)
            refuseDefinition(QStringLiteral("column name %1 is not 1 to %2 characters")
                                 .arg(QString::fromLatin1(column.name))
                                 .arg(kMaxColumnName));
        else if (column.width < 1 || column.width > kMaxColumnWidth || column.decimals >= column.width)
            refuseDefinition(QStringLiteral("column %1 has an impossible size").arg(QString::fromLatin1(column.name)));
        columns_.push_back(column);
    }
}

// Defined here because destroying table_ needs the complete Table type.
DBaseFile::~DBaseFile() = default;

// Compares by position, so the order of columns counts too. Widths must agree exactly because
// readRecord() steps through the raw record by the definition's widths: a 12-wide column declared
// as 18 would shift every later cell by 6 bytes.
FileError DBaseFile::checkColumns()
{
    const DBFHandle table = table_->handle;
    if (dbf().DBFGetFieldCount(table) != int(columns_.size()))
        return fail(InvalidDataFile, QStringLiteral("the table has %1 columns, the file's definition %2")
                                        .arg(dbf().DBFGetFieldCount(table))
                                        .arg(columns_.size()));
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const Column& c = columns_[i];
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0;
        int decimals = 0;
        dbf().DBFGetFieldInfo(table, int(i), name, &width, &decimals);
        const char type = dbf().DBFGetNativeFieldType(table, int(i));
        if (c.name.compare(name, Qt::CaseInsensitive) != 0 || type != c.type || width != c.width ||
            decimals != c.decimals)
            return fail(InvalidDataFile, QStringLiteral("column %1 is %2 %3(%4.%5) in the table, %6 %7(%8.%9) in the definition")
                                            .arg(i + 1)
                                            .arg(QString::fromLatin1(name), QChar::fromLatin1(type))
                                            .arg(width)
                                            .arg(decimals)
                                            .arg(QString::fromLatin1(c.name), QChar::fromLatin1(c.type))
                                            .arg(c.width)
                                            .arg(c.decimals));
    }
    return {};
}

FileError DBaseFile::startReading(QFile& file)
{
    nextRecord_ = 0;
    if (FileError e = openTable(file, "rb"))
        return e;
    return checkColumns();
}

FileError DBaseFile::readRecord(RecordValues& record)
{
    const DBFHandle table = table_->handle;
    const int count = dbf().DBFGetRecordCount(table);
    // dBase keeps deleted records in place with a mark, so the record count includes them and they
    // have to be stepped over.
    while (nextRecord_ < count && dbf().DBFIsRecordDeleted(table, nextRecord_))
        ++nextRecord_;
    if (nextRecord_ >= count)
        return fail(RecordNotFound);
    tMessage.clear();
    // The position advances even when the read fails, so the next call goes on with the following
    // record. The returned bytes belong to shapelib and are decoded before it is called again.
    const char* raw = dbf().DBFReadTuple(table, nextRecord_++);
    if (!raw)
        return fail(StoreFailure, notATable());
    // Filled aside, so the caller's record stays as it was when a cell is refused.
    RecordValues values(columns_.size());
    qsizetype offset = 1;  // after the deletion mark
    // With widths 10 and 8 the cells start at bytes 1 and 11, and a third would start at 19.
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (FileError e = valueOf(i, QByteArrayView(raw + offset, columns_[i].width), values[i]))
            return e;
        offset += columns_[i].width;
    }
    record = std::move(values);
    return {};
}

FileError DBaseFile::valueOf(std::size_t column, QByteArrayView cell, Value& value)
{
    const Column& c = columns_[column];
    const FieldDef& field = fields()[column];
    const QByteArrayView trimmed = cell.trimmed();
    switch (c.type) {
    case 'L':
        // Only the first byte counts. Anything but a yes or no letter, such as "?" or a blank,
        // gives an empty text, so unknown stays distinct from "F".
        value = QString(QStringLiteral("TtYy").contains(QChar::fromLatin1(cell[0]))   ? QStringLiteral("T")
                        : QStringLiteral("FfNn").contains(QChar::fromLatin1(cell[0])) ? QStringLiteral("F")
                                                                                      : QString());
        return {};
    case 'D': {
        // Blanks and eight zeros both mean that no date is set, and give 0 instead of an error.
        if (trimmed.isEmpty() || trimmed == "00000000") {
            value = std::int64_t{0};
            return {};
        }
        // The whole cell must be a real calendar date: "20240230" fails the read rather than
        // turning into an empty date.
        const QDate date = QDate::fromString(QString::fromLatin1(cell.data(), cell.size()), QStringLiteral("yyyyMMdd"));
        const DayNumber day = date.isValid() ? dayFromCivil(date.year(), date.month(), date.day()) : kNoDate;
        if (day == kNoDate)
            return fail(StoreFailure, QStringLiteral("column %1 holds no date: %2")
                                              .arg(QString::fromLatin1(c.name), QString::fromLatin1(cell.data(), cell.size())));
        value = std::int64_t{day};
        return {};
    }
    case 'N':
        if (!c.fromText) {
            bool ok = trimmed.isEmpty();
            const double number = ok ? 0.0 : trimmed.toByteArray().toDouble(&ok);
            if (!ok)
                return fail(StoreFailure, QStringLiteral("column %1 holds no number: %2")
                                                  .arg(QString::fromLatin1(c.name), QString::fromLatin1(cell.data(), cell.size())));
            value = number;
            return {};
        }
        break;
    default:
        break;
    }
    // Reached by character columns and by numeric columns that back a text field. The field's size
    // is passed, not the column's width, as the two may differ.
    value = fieldtext::decode(cell, field.size);
    return {};
}

void DBaseFile::stopReading()
{
    table_.reset();
}

// With an existing table the whole file is loaded and new records are appended to it in memory;
// otherwise an empty table is created. The target is only remembered here, so a failure leaves it
// unwritten.
FileError DBaseFile::startWriting(QSaveFile& target, QFile* existing)
{
    target_ = &target;
    if (existing) {
        content_.setData(existing->readAll());
        // Tested apart from the data, because readAll() can return an empty or short array on
        // failure without saying so.
        if (existing->error() != QFileDevice::NoError)
            return fail(StoreFailure, existing->errorString());
    } else {
        content_.setData(QByteArray());
    }
    content_.open(QIODevice::ReadWrite);
    if (FileError e = openTable(content_, existing ? "rb+" : nullptr))
        return e;
    if (existing) {
        if (FileError e = checkColumns())
            return e;
    } else {
        // Columns are added before any record and in definition order, the order checkColumns()
        // expects when the table is opened again.
        for (const Column& c : columns_)
            if (dbf().DBFAddNativeFieldType(table_->handle, c.name.constData(), c.type, c.width, c.decimals) < 0)
                return fail(StoreFailure, notATable());
    }
    const QDate today = QDate::currentDate();
    // shapelib takes the year counted from 1900, so 2024 is passed as 124.
    dbf().DBFSetLastModifiedDate(table_->handle, today.year() - 1900, today.month(), today.day());
    return {};
}

FileError DBaseFile::cellOf(std::size_t column, const Value& value, QByteArray& cell)
{
    const Column& c = columns_[column];
    switch (c.type) {
    case 'C':
        cell = fieldtext::encode(value, c.width);
        return {};
    case 'L': {
        // The first letter decides: "Da" gives T, "Ne" gives F, and a blank or any other letter
        // gives "?", which writeRecord() stores as a null. The original letter is not kept, so "D"
        // reads back as "T".
        const QString text = valueText(value).trimmed().toUpper();
        const QChar first = text.isEmpty() ? QChar(u' ') : text.front();
        cell = QStringLiteral("DTY1").contains(first) ? "T" : QStringLiteral("NF0").contains(first) ? "F" : "?";
        return {};
    }
    case 'D': {
        const std::int64_t* day = std::get_if<std::int64_t>(&value);
        // An empty value passes as no date; any other type than a whole number is refused rather
        // than converted.
        if (!day && !std::holds_alternative<std::monostate>(value))
            return fail(InvalidDataFile, QStringLiteral("column %1 takes a day number").arg(QString::fromLatin1(c.name)));
        if (!day || *day == kNoDate) {
            // shapelib pads a short cell with blanks, so an empty one becomes a blank date.
            cell.clear();
            return {};
        }
        // The range is tested before the cast, so that a large 64-bit number cannot wrap into a
        // valid day.
        const std::optional<CivilDate> date =
            *day > 0 && *day <= INT32_MAX ? civilFromDay(DayNumber(*day)) : std::nullopt;
        if (!date)
            return fail(StoreFailure, QStringLiteral("day number %1 is no date").arg(*day));
        char text[16];
        std::snprintf(text, sizeof text, "%04d%02d%02d", date->year, date->month, date->day);
        cell = text;
        return {};
    }
    default:  // 'N'
        // Keeps a blank text field apart from one that holds 0.
        if (c.fromText && valueText(value).trimmed().isEmpty()) {
            cell.clear();
            return {};
        }
        const QByteArray number = QByteArray::fromStdString(decimalOf(value, c.decimals).toString(c.decimals));
        // A number that is too long is an error, since cutting it to the width would store a
        // different amount. A shorter one is padded on the left: "1234.50" in a width of 18 gets
        // 11 blanks.
        if (number.size() > c.width)
            return fail(StoreFailure, QStringLiteral("%1 does not fit column %2 N(%3.%4)")
                                              .arg(QString::fromLatin1(number), QString::fromLatin1(c.name))
                                              .arg(c.width)
                                              .arg(c.decimals));
        cell = number.rightJustified(c.width, ' ');
        return {};
    }
}

FileError DBaseFile::writeRecord(const RecordValues& record)
{
    // Every cell is made first, so that a refused value leaves no half record.
    std::vector<QByteArray> cells(columns_.size());
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (FileError e = cellOf(i, record[i], cells[i]))
            return e;

    const DBFHandle table = table_->handle;
    // Writing to the index equal to the record count makes shapelib append a record. The index is
    // taken once, before the first cell raises the count, so all cells land in the same row.
    const int row = dbf().DBFGetRecordCount(table);
    tMessage.clear();
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const int field = int(i);
        QByteArray& cell = cells[i];
        bool written = false;
        switch (columns_[i].type) {
        case 'C':
            written = dbf().DBFWriteStringAttribute(table, row, field, cell.constData());
            break;
        case 'L':
            written = cell == "?" ? dbf().DBFWriteNULLAttribute(table, row, field)
                                  : dbf().DBFWriteLogicalAttribute(table, row, field, cell[0]);
            break;
        default:  // numbers and dates are written as their exact text
            // Going through a double could change the last digits of a long amount, so the
            // prepared text is handed over as it is.
            written = dbf().DBFWriteAttributeDirectly(table, row, field, cell.data());
            break;
        }
        if (!written)
            return fail(StoreFailure, notATable());
    }
    return {};
}

FileError DBaseFile::finishWriting()
{
    table_.reset();  // writes the header and the end-of-file mark into the content
    // Taken after the close, when the buffer is complete, and before it is emptied below; the
    // local array keeps the bytes.
    const QByteArray bytes = content_.data();
    content_.close();
    content_.setData(QByteArray());
    QSaveFile* target = std::exchange(target_, nullptr);
    // A short write counts as a failure too. The save file is not committed here.
    if (target->write(bytes) != bytes.size())
        return fail(StoreFailure, target->errorString());
    return {};
}

// Gives up the table without writing to the target. The handle goes first because closing it can
// still write into the buffer, which must be open until then.
void DBaseFile::dropWriting()
{
    table_.reset();
    content_.close();
    content_.setData(QByteArray());
    target_ = nullptr;
}

}  // namespace platform::data
