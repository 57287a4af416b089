/*
 * Gives a program one file as a record buffer with a current record and a reading position, over a
 * table of the store or, for files that are not indexed, a driver. Reads turn stored rows into the
 * buffer through take(), which also notes the row's id and version; update and remove reach the
 * stored record by these. next() and previous() work from position_ and rows read ahead in batch_,
 * apart from the current record. Inside a transaction changing() must run before this state
 * alters, so that a rollback can restore it, and wrote() follows a write, so that rows read ahead
 * are read anew. Opens are counted, and reads and writes are refused until one has succeeded.
 */
#include "platform/data/fileaccess.h"

#include "platform/core/dates.h"
#include "platform/core/text.h"
#include "platform/data/reservations.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <tuple>


namespace platform::data {
namespace {

// Rows read ahead per step query, so that most next()/previous() calls need none: a
// first batch is small (a list or a look at a few records), and each following one in
// the same direction four times the size of the one before, up to kLargestBatch (a
// pass over many records starts few queries).
constexpr int kFirstBatch = 32;
// A long pass thus asks for 32, 128, 512 and again 512 rows, since 512 * 4 is cut to the largest
// batch.
constexpr int kBatchGrowth = 4;
constexpr int kLargestBatch = 512;
// Records per store query of a pass that reads a few fields (readRange).
constexpr int kPassBatch = 2048;
// Writes refused over a unique key that no record holds any more when looked at (its
// holder let it go meanwhile) are tried this often before the refusal stands.
constexpr int kDuplicateTries = 3;

// Shared by fits(), where such a field takes a whole number without a range check, and by
// checkSlot(), which compares these fields as text and the others as numbers.
bool isTextField(const FieldDef& f)
{
    return f.type == FieldType::Text || f.type == FieldType::ZText || f.type == FieldType::Memo;
}

// Whether a field can hold the value: a decimal has at most its digits less its
// places before the point, after rounding to its places; a whole number lies in its
// type's range. Other values always fit.
bool fits(const FieldDef& f, const Value& v)
{
    // Only a field that is not decimal, text or F64 has its whole number held against the range of
    // its type.
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return f.type == FieldType::Dec || isTextField(f) || f.type == FieldType::F64 || integerFits(f.type, *i);
    const Decimal* d = std::get_if<Decimal>(&v);
    if (f.type != FieldType::Dec || !d || d->isZero())
        return true;
    // Digits before the point: a dec 7.2 has 5, so its limit is 10^5. 99999.99 passes, while
    // 99999.999 rounds to 100000.00 and is refused.
    const int whole = f.size - std::max(f.places, 0);
    // The table of limits ends at 10^(kMaxDigits - 1), so a wider field has to leave before the
    // table is indexed.
    if (whole >= Decimal::kMaxDigits)
        return true;
    // 10^0 .. 10^(kMaxDigits - 1), made once: most records hold many decimals
    static const auto limits = [] {
        std::array<Decimal, Decimal::kMaxDigits> l;
        for (int i = 0; i < Decimal::kMaxDigits; ++i)
            l[std::size_t(i)] = Decimal::fromScaled(1, -i);
        return l;
    }();
    // With more places than digits the count is negative: size 2 with 4 places gives -2 and a
    // limit of 0.01.
    const Decimal limit = whole >= 0 ? limits[std::size_t(whole)] : Decimal::fromScaled(1, -whole);
    // Rounding comes before the comparison, because it can carry the value up to the limit. The
    // sign does not count.
    return d->rounded(f.places).abs() < limit;
}

// Why the record cannot be stored as it is: the first value its field cannot hold,
// named with the field; nothing when every value fits.
std::optional<FileError> misfit(const Record& r)
{
    // The search ends at the first misfit in layout order, so the message names one field even
    // when several are out of range. Callers run this before the buffer goes to the store or the
    // driver, so a refusal leaves nothing half written.
    const std::vector<Slot>& slotList = r.layout().slotList();
    for (std::size_t i = 0; i < slotList.size(); ++i) {
        const FieldDef& f = *slotList[i].field;
        if (fits(f, r.at(int(i))))
            continue;
        if (f.type != FieldType::Dec)
            return FileError{StoreFailure, QStringLiteral("Value Out Of Range: %1 does not fit %2:%3")
                                               .arg(valueText(r.at(int(i))), r.prefix(), slotList[i].name)};
        return FileError{StoreFailure, QStringLiteral("Value Out Of Range: %1 does not fit %2:%3 (dec %4.%5)")
                                           .arg(valueText(r.at(int(i))), r.prefix(), slotList[i].name)
                                           .arg(f.size)
                                           .arg(f.places)};
    }
    return std::nullopt;
}

// The highest number a whole-number field holds.
std::int64_t largestNumber(FieldType type)
{
    // number() compares the highest stored number with this before adding one, so the addition can
    // neither leave the field's range nor overflow: a U8 key that has reached 255 is full.
    switch (type) {
    case FieldType::U8: return 0xff;
    case FieldType::I16: return 0x7fff;
    case FieldType::U16: return 0xffff;
    case FieldType::I32:
    case FieldType::Date: return 0x7fffffff;
    case FieldType::U32: return 0xffffffff;
    default: return INT64_MAX;
    }
}

}  // namespace

// Nothing is opened here. def_ serves what the caller sees, such as label and key names, while
// storage_ says how and where the records are kept, with their rules and initial values. The
// buffer is made from the same layout the table specification comes from.
FileAccess::FileAccess(DataContext& context, const FileDef& def)
    : context_(context),
      def_(def),
      storage_(context.dictionary().storageOf(def)),
      layout_(context.dictionary().layoutOf(def)),
      buffer_(layout_, qs(def.prefix))
{
}

FileAccess::~FileAccess() = default;

QString FileAccess::label() const { return qs(def_.label); }

QString FileAccess::name() const
{
    // Before the first open the name is resolved on each call. Once openStorage() has set it, it
    // stays even after close(), until the next first open resolves it again.
    return name_.isEmpty() ? context_.environment().resolvedName(storage_) : name_;
}

Status FileAccess::fail(const FileError& e, Report report, FileMessage m, Status result)
{
    // The error is kept whether or not a message is shown, so a quiet caller can still ask for it.
    // The status is handed back so that a caller can leave with one return.
    error_ = e;
    if (report == Report::Show)
        showFileMessage(m, {name(), e.errorText(), {}, {}});
    return result;
}

Status FileAccess::usable(Report report)
{
    // Both parts are needed: the count says the caller has the file open, and the handle or driver
    // is what the following calls work through.
    if (openCount_ > 0 && (table_ >= 0 || driver_))
        return Status::Ok;
    return fail(makeFileError(FileNotOpen), report, FileMessage::FileUsageError, Status::Fatal);
}

// --- opening --------------------------------------------------------------------

namespace {

// A layout's table under a name, made once per layout, name and day (a column's initial
// value may be the day's date): every open of a file needs it, and making it spells out
// every column and index anew.
std::shared_ptr<const TableSpec> tableSpecOf(const std::shared_ptr<const FileLayout>& layout, const QString& table)
{
    struct Made {
        std::weak_ptr<const FileLayout> layout;  // a layout of the same address made later is another
        std::shared_ptr<const TableSpec> spec;
    };
    // Shared by all contexts of the process, hence the lock, which is held while a missing
    // specification is made.
    static std::mutex mutex;
    static std::map<std::tuple<const FileLayout*, QString, DayNumber>, Made> made;
    static std::size_t pruneAt = 256;
    const std::lock_guard lock(mutex);
    Made& m = made[{layout.get(), table, platform::today()}];
    // A new entry has no specification yet. An entry whose layout ended may have its address taken
    // by another layout; lock() then gives null or a different pointer, and the entry is made
    // anew.
    if (!m.spec || m.layout.lock() != layout)
        m = {layout, std::make_shared<const TableSpec>(layout->tableSpec(table))};
    std::shared_ptr<const TableSpec> spec = m.spec;
    // The entry just used survives the pruning, since the caller still holds its layout.
    if (made.size() >= pruneAt) {  // the layouts of dictionaries that ended
        std::erase_if(made, [](const auto& entry) { return entry.second.layout.expired(); });
        // The threshold follows what is left, so the whole map is not searched on every open: 200
        // entries left set it to 400, 40 left keep it at 256.
        pruneAt = std::max<std::size_t>(256, made.size() * 2);
    }
    return spec;
}

}  // namespace

Status FileAccess::open(Report report)
{
    // Only the first open reaches the store or driver; further ones are counted and need as many
    // closes.
    if (openCount_ > 0) {
        ++openCount_;
        return Status::Ok;
    }
    const Status s = openStorage(report);
    // A failed open leaves the count at 0, so the next open() tries from the start.
    if (s == Status::Ok)
        openCount_ = 1;
    return s;
}

Status FileAccess::openStorage(Report report)
{
    DataEnvironment& env = context_.environment();
    name_ = env.resolvedName(storage_);
    if (name_.isEmpty())
        return fail(makeFileError(FileNotFound, QStringLiteral("no file name")), report, FileMessage::FileAccessError,
                    Status::Fatal);

    if (storage_.driver != Driver::Indexed) {
        // A file that is not indexed goes wholly through its driver and has no table handle,
        // change number or connection.
        driver_ = env.makeDriver(storage_);
        if (!driver_)
            return fail(makeFileError(StoreFailure, QStringLiteral("no driver for this file")), report,
                        FileMessage::FileAccessError, Status::Fatal);
        const FileError e = driver_->open(name_, IfMissing::Create);
        if (e) {
            // The other methods test driver_ to tell such a file from a table, so it must not stay
            // set after a failed open.
            driver_.reset();
            return fail(e, report, FileMessage::FileAccessError, Status::Fatal);
        }
        return Status::Ok;
    }

    const TablePlace place = tablePlace(name_);
    // A private work table keeps only the table part of its name; its folder is the context's own.
    const QString folder = storage_.privateWork ? context_.privateFolder() : place.folder;
    if (folder.isEmpty())
        return fail(makeFileError(PathNotFound, QStringLiteral("no private folder")), report,
                    FileMessage::CreationError, Status::Fatal);
    // Checked before the table is touched: it is never created or upgraded in another layout.
    if (!storage_.privateWork)
        if (const QString conflict = env.tableConflict(storage_, name_); !conflict.isEmpty())
            return fail(makeFileError(InvalidRecordDeclaration, conflict), report, FileMessage::FileAccessError,
                        Status::Fatal);

    FileError connectError;
    StoreConnection* conn = context_.connection(&connectError);
    if (!conn)
        return fail(connectError, report, FileMessage::FileAccessError, Status::Fatal);
    const std::shared_ptr<const TableSpec> spec = tableSpecOf(layout_, place.table);
    auto opened = conn->openTable(folder, *spec);
    if (!opened && conn->lastError().code == FileInUse)  // held elsewhere: once more
        opened = conn->openTable(folder, *spec);
    if (!opened) {
        const FileError e = conn->lastError();
        // These codes mean that the folder or table could not be reached or made, so the user is
        // told of a failed creation; other errors are shown as failed access.
        const bool cannotCreate = e.code == PathNotFound || e.code == AccessDenied || e.code == FileNotFound;
        return fail(e, report, cannotCreate ? FileMessage::CreationError : FileMessage::FileAccessError, Status::Fatal);
    }
    table_ = opened->handle;
    // A table open for reading only still counts as a successful open; the user is merely told.
    readOnly_ = opened->readOnly;
    // wrote() passes this number to the context with each change. A private table gets none.
    if (!storage_.privateWork)
        changeTable_ = env.changes().table(folder, spec->name);
    if (readOnly_ && report == Report::Show)
        showFileMessage(FileMessage::AccessDenied, {name_, {}, {}, {}});
    return Status::Ok;
}

Status FileAccess::close(Report report)
{
    // Closing a file that is not open does nothing and succeeds. After two opens the first close
    // only lowers the count to 1.
    if (openCount_ == 0 || --openCount_ > 0)
        return Status::Ok;
    // Must come before the fields below are cleared, or a rollback would find the cleared state as
    // the one to restore.
    changing();
    const FileError e = driver_ ? driver_->close() : FileError{};
    driver_.reset();
    table_ = -1;
    changeTable_ = -1;
    // Swapping with an empty vector frees the rows, which dropBatch() alone would keep. It has to
    // come first, because dropBatch() sets batchAt_ to the size it finds; the other way round
    // batchAt_ could point past an empty batch.
    std::vector<Row>().swap(batch_);
    dropBatch();
    rowId_ = 0;
    reserved_ = false;
    // The file counts as closed even when the driver reports an error. It is shown as a failed
    // insert, since appended records are what a driver writes.
    return e ? fail(e, report, FileMessage::InsertError, Status::Refused) : Status::Ok;
}

// --- keys and positions -------------------------------------------------------------

int FileAccess::keyIndex(QStringView key) const
{
    // An empty name gives -1, which setPosition() accepts and keyRequest() refuses; an unknown
    // name gives -2, which both refuse.
    if (key.isEmpty())
        return -1;
    // Mostly written as the definition names it: that costs no case folding.
    const auto sameAsWritten = [key](std::string_view name) {
        // The lengths are compared first, which settles most mismatches without looking at
        // characters. The cast below keeps a byte above 127 from turning negative, which no
        // character code would equal.
        if (key.size() != qsizetype(name.size()))
            return false;
        for (qsizetype i = 0; i < key.size(); ++i)
            if (key[i].unicode() != static_cast<unsigned char>(name[std::size_t(i)]))
                return false;
        return true;
    };
    for (std::size_t i = 0; i < def_.keys.size(); ++i)
        if (sameAsWritten(def_.keys[i].name))
            return int(i);
    // Only reached when no name matched exactly, so an exact match wins over one that differs in
    // case.
    for (std::size_t i = 0; i < def_.keys.size(); ++i) {
        const std::string_view name = def_.keys[i].name;
        if (QAnyStringView::compare(key, QUtf8StringView(name.data(), qsizetype(name.size())), Qt::CaseInsensitive) == 0)
            return int(i);
    }
    // The layout may know names the definition's keys do not have, such as the order on a field.
    const int k = layout_->keyOf(key);
    return k >= 0 ? k : -2;
}

std::vector<StoredValue> FileAccess::keyValues(int key, const Record& from) const
{
    // Stays empty for a key without slots, such as the -1 of an empty name. Otherwise the values
    // follow the order of the key's components, converted to their stored form.
    std::vector<StoredValue> out;
    const KeySlots* k = layout_->keySlots(key);  // a key or the order on a field
    if (!k)
        return out;
    for (int slot : k->members)
        out.push_back(layout_->toStored(slot, from.at(slot)));
    return out;
}

std::vector<StoredValue> FileAccess::keyValues(int key, const Row& from) const
{
    // The row must hold all columns, since its values are picked by slot number. They are in
    // stored form already and need no conversion.
    std::vector<StoredValue> out;
    const KeySlots* k = layout_->keySlots(key);
    if (!k)
        return out;
    for (int slot : k->members)
        out.push_back(from.values[slot]);
    return out;
}

void FileAccess::keyValues(int key, const Row& from, std::vector<StoredValue>& out,
                           const std::vector<int>& columns) const
{
    const KeySlots* k = layout_->keySlots(key);
    if (!k) {
        out.clear();
        return;
    }
    const std::vector<int>& members = k->members;
    // The caller's vector is reused, so that stepping through many records need not allocate a new
    // one each time.
    out.resize(members.size());
    // A row read with chosen columns holds its values in the order of `columns`, which must be
    // sorted and contain every component of the key. With columns 1, 4, 7 a component in slot 7 is
    // found at place 2. Empty `columns` means a full row.
    for (std::size_t i = 0; i < members.size(); ++i)
        out[i] = from.values[columns.empty() ? std::size_t(members[i])
                                             : std::size_t(std::ranges::lower_bound(columns, members[i]) -
                                                           columns.begin())];
}

// changing() has to see the old record before it is replaced. bufferRow_ says which row the
// buffer's content came from and stays when remove() clears rowId_; transactionEnded() depends on
// that difference.
void FileAccess::take(const Row& row)
{
    changing();
    buffer_.load(row);
    rowId_ = row.id;
    bufferRow_ = row.id;
    version_ = row.version;
}

void FileAccess::take(Row&& row, const std::vector<int>& columns)
{
    changing();
    // Id and version are noted before the row is moved into the buffer.
    rowId_ = row.id;
    bufferRow_ = row.id;
    version_ = row.version;
    if (columns.empty())
        buffer_.load(std::move(row));
    else
        buffer_.load(std::move(row), columns);
}

// Setting batchAt_ to the end makes the next step read from the store, and a batchSize_ of 0 makes
// its batches start small again. position_ is left alone, so stepping resumes after the last
// record handed out.
void FileAccess::dropBatch()
{
    // The rows stay for the next batch to read into.
    batchAt_ = batch_.size();
    batchSize_ = 0;
    batchLast_ = false;
}

void FileAccess::changing()
{
    const std::uint64_t serial = context_.transactionSerial();
    // Only the first change in a transaction is recorded, as later ones would overwrite the state
    // from before it. The serial tells this transaction from an earlier one the file took part in.
    if (!context_.inTransaction() || keptFor_ == serial)
        return;
    keptFor_ = serial;
    before_ = {rowId_, version_, reserved_, position_};
    wroteInTransaction_ = false;
    // Enlisting is what brings the call of transactionEnded() when the transaction is over.
    context_.enlist(this);
}

void FileAccess::wrote()
{
    // This moves the write generation on, by which step() notices that rows read ahead may be out
    // of date.
    context_.noteWrite();
    context_.noteChanged(changeTable_);
    if (!context_.inTransaction())
        return;
    // Does nothing when the caller has already kept the state; otherwise it enlists the file, so
    // that its write is known when the transaction ends.
    changing();
    wroteInTransaction_ = true;
}

void FileAccess::transactionEnded(TransactionEnd end)
{
    // A file that only read during the transaction keeps its current record and position even
    // after a rollback.
    if (end == TransactionEnd::RolledBack && wroteInTransaction_) {
        // The buffer keeps what it holds; the current record is the one it held before
        // only when the buffer still holds that record. A buffer that took another one
        // (a new record added, another read) has no current record: a later update or
        // remove must not reach the record the file was on before.
        const bool sameRecord = bufferRow_ == before_.rowId;
        // On row 5, an add() that created row 9 leaves bufferRow_ at 9, so after the rollback
        // there is no current record. A remove() of row 5 leaves bufferRow_ at 5, so row 5 becomes
        // current again.
        rowId_ = sameRecord ? before_.rowId : 0;
        version_ = sameRecord ? before_.version : 0;
        reserved_ = sameRecord && before_.reserved;
        bufferRow_ = rowId_;
        position_ = std::move(before_.position);
        // Rows read ahead inside the transaction may show data that the rollback took back.
        dropBatch();
    }
    before_ = {};
    keptFor_ = 0;
    wroteInTransaction_ = false;
}

Status FileAccess::storeError(Report report, FileMessage m)
{
    return fail(store().lastError(), report, m, Status::Refused);
}

std::optional<SeekRequest> FileAccess::keyRequest(QStringView key, Report report, Status& refused)
{
    // When no request comes back, `refused` holds the status the caller must return; the error is
    // already set and shown as asked.
    if ((refused = usable(report)) != Status::Ok)
        return std::nullopt;
    const int k = keyIndex(key);
    // A request needs a real key of a table: an empty name, an unknown one and a driver file are
    // all refused here.
    if (k < 0 || driver_) {
        refused = fail(makeFileError(StoreFailure, QStringLiteral("no key %1").arg(key)), report,
                       FileMessage::RetrievalError, Status::Refused);
        return std::nullopt;
    }
    SeekRequest r;
    r.index = k;
    // The buffer supplies the key's values. Callers decide how many of them bind the search by
    // setting `fixed`.
    r.values = keyValues(k, buffer_);
    return r;
}

void FileAccess::keepImage(std::int64_t row, std::int64_t version, std::vector<StoredValue>&& values)
{
    // The image lets update() find the fields that changed. It counts only for this row at this
    // version, so it need not be cleared when the file moves to another record.
    image_.row = row;
    image_.version = version;
    image_.values = std::move(values);
}

Status FileAccess::seekFirst(const SeekRequest& r, Report report, std::vector<Row>& rows)
{
    if (!store().seek(table_, r, rows))
        return storeError(report, FileMessage::RetrievalError);
    if (rows.empty()) {
        // Finding nothing is an ordinary outcome: the error is set, but no message appears even
        // when reports are to be shown.
        error_ = makeFileError(RecordNotFound);
        return Status::NotFound;
    }
    return Status::Ok;
}

Status FileAccess::fetch(QStringView key, Report report)
{
    Status refused = Status::Ok;
    std::optional<SeekRequest> request = keyRequest(key, report, refused);
    if (!request)
        return refused;
    SeekRequest& r = *request;
    const int k = r.index;
    // All components are fixed, so only a record that matches the whole key is found.
    r.fixed = int(r.values.size());
    std::vector<Row> rows;
    if (const Status s = seekFirst(r, report, rows); s != Status::Ok)
        return s;
    // The row is copied into the buffer here because its values are still needed for the position
    // and the image; only keepImage(), the last to use them, takes them away.
    take(rows.front());
    // Stepping goes on from just after this record along the same key. With 0 fixed components it
    // is not held to records of equal key value.
    position_ = {k, 0, SeekFrom::AfterRow, keyValues(k, rows.front()), rows.front().id};
    keepImage(rows.front().id, rows.front().version, std::move(rows.front().values));
    dropBatch();
    error_ = {};
    return Status::Ok;
}

Status FileAccess::setPosition(QStringView key)
{
    if (const Status s = usable(Report::Show); s != Status::Ok)
        return s;
    changing();
    const int k = keyIndex(key);
    if (k < -1)
        return fail(makeFileError(StoreFailure, QStringLiteral("no key %1").arg(key)), Report::Show,
                    FileMessage::RetrievalError, Status::Refused);
    // A driver file has one order, so the key only had to be a known one; reading starts again at
    // its first record.
    if (driver_)
        return driver_->rewind() ? Status::Refused : Status::Ok;
    // Stepping will begin at the key values the buffer holds at this moment; changing the buffer
    // afterwards does not move the position.
    position_ = {k, 0, SeekFrom::AtValues, keyValues(k, buffer_), 0};
    dropBatch();
    return Status::Ok;
}

Status FileAccess::setToStart(QStringView key)
{
    const Status s = setPosition(key);
    // setPosition() has done the checks and found the key; only the starting point is replaced, so
    // the buffer's values no longer matter.
    if (s == Status::Ok)
        position_ = {position_.key, 0, SeekFrom::Start, {}, 0};
    return s;
}

Status FileAccess::setRange(QStringView key, int fixed)
{
    const Status s = setPosition(key);
    // The first `fixed` components keep the values the buffer had and bound the range. The count
    // is held to what the key has: for a key of 3 components, 5 becomes 3 and -1 becomes 0.
    if (s == Status::Ok)
        position_ = {position_.key, std::clamp(fixed, 0, int(position_.values.size())), SeekFrom::Start,
                     position_.values, 0};
    return s;
}

Status FileAccess::next(Report report) { return step(false, report); }
Status FileAccess::previous(Report report) { return step(true, report); }

Status FileAccess::step(bool backward, Report report)
{
    if (const Status s = usable(report); s != Status::Ok)
        return s;
    if (driver_) {
        if (backward)
            return fail(makeFileError(StoreFailure, QStringLiteral("this file is read forwards only")), report,
                        FileMessage::RetrievalError, Status::Refused);
        // The driver fills the buffer itself and keeps its own place. No row id arises, so reget()
        // finds no record for such a file.
        const FileError e = driver_->next(buffer_);
        if (e.code == RecordNotFound) {
            error_ = e;
            return Status::NotFound;
        }
        return e ? fail(e, report, FileMessage::RetrievalError, Status::Refused) : Status::Ok;
    }
    // A new batch is needed when the old one is used up, when the direction turned, or when
    // something was written since it was read. In the last two cases unread rows are thrown away
    // and the search starts again from position_.
    if (batchAt_ == batch_.size() || batchBackward_ != backward || batchGeneration_ != context_.writeGeneration()) {
        // A batch used up in the same direction, with nothing written meanwhile: the
        // caller goes on stepping, the next batch is larger.
        const bool goingOn = batchSize_ > 0 && batchAt_ == batch_.size() && batchBackward_ == backward &&
                             batchGeneration_ == context_.writeGeneration();
        // Has to be read before dropBatch() sets it to 0.
        const int previous = batchSize_;
        const bool ended = goingOn && batchLast_;
        dropBatch();
        if (ended) {
            // The batch read the range to its end: stepping on finds nothing without
            // asking the store again. The next step does ask (the batch is dropped).
            error_ = makeFileError(RecordNotFound);
            return Status::NotFound;
        }
        // Inside a transaction every step reads the store (what it writes must rest on
        // what is stored now, not on rows read before), unless the transaction keeps the
        // others from writing: then only this context changes the data, and any write of
        // its own drops the rows read ahead.
        const bool stepwise = context_.inTransaction() && !store().transactionExcludesOthers();
        // The order of the cases matters: reading singly in a transaction comes before a batch
        // size wished for by restorePosition(), and that before the growth. A wished size of 5 is
        // followed by 5 * 4 = 20, raised to 32; one of 100 is followed by 400.
        const int limit = stepwise ? 1
                          : readAhead_ > 0         ? readAhead_
                          : goingOn                ? std::clamp(previous * kBatchGrowth, kFirstBatch, kLargestBatch)
                                                   : kFirstBatch;
        // The wished size holds for one batch only.
        readAhead_ = 0;
        SeekRequest r{position_.key, backward, position_.fixed, position_.from, position_.values, position_.rowId,
                      limit};
        for (const auto& [slot, value] : position_.where)
            r.where.emplace_back(slot, layout_->toStored(slot, value));
        // With chosen fields, the key's components and the fields of the conditions are read as
        // well, because the position after a row is made of its key values. Wanted slots 2 and 5,
        // a key on 1 and 5 and a condition on 3 give 1, 2, 3, 5: sorted and without repeats, as
        // keyValues() searches them by halving.
        batchColumns_.clear();
        if (!stepSlots_.empty()) {
            batchColumns_ = stepSlots_;
            if (const KeySlots* k = layout_->keySlots(position_.key))
                batchColumns_.insert(batchColumns_.end(), k->members.begin(), k->members.end());
            for (const auto& [slot, value] : position_.where)
                batchColumns_.push_back(slot);
            std::ranges::sort(batchColumns_);
            batchColumns_.erase(std::unique(batchColumns_.begin(), batchColumns_.end()), batchColumns_.end());
            r.columns = batchColumns_;
        }
        // Set before the read, so that an empty result counts as a used-up batch. A failed read
        // goes through dropBatch() instead.
        batchAt_ = 0;
        if (!store().seek(table_, r, batch_)) {
            dropBatch();
            return storeError(report, FileMessage::RetrievalError);
        }
        if (batch_.empty()) {
            error_ = makeFileError(RecordNotFound);
            return Status::NotFound;
        }
        // After a single read in a transaction the size stays 0, so the next step is not taken for
        // a growing pass and asks the store again.
        batchSize_ = stepwise ? 0 : limit;
        // Fewer rows than asked for means the range ended: 20 rows out of 32 save the query that
        // would find nothing.
        batchLast_ = int(batch_.size()) < limit;
        batchBackward_ = backward;
        batchGeneration_ = context_.writeGeneration();
    }
    // The position is about to move, so the state must be kept before that and not only in take().
    changing();
    Row& row = batch_[batchAt_++];
    // Taken from the row before it is moved into the buffer. The position follows each record
    // handed out, not the end of the batch, so dropping the batch skips nothing.
    keyValues(position_.key, row, position_.values, batchColumns_);
    position_.from = SeekFrom::AfterRow;
    position_.rowId = row.id;
    take(std::move(row), batchColumns_);
    error_ = {};
    return Status::Ok;
}

Status FileAccess::reget(Report report)
{
    if (const Status s = usable(report); s != Status::Ok)
        return s;
    // There is nothing to read again without a current record, and a driver file has no row ids.
    if (rowId_ == 0 || driver_) {
        error_ = makeFileError(RecordNotFound);
        return Status::NotFound;
    }
    // The buffer is replaced by the stored values, so unsaved edits are lost. The reading position
    // does not move.
    return takeRead(store().read(table_, rowId_), report);
}

Status FileAccess::fetchFirstWith(QStringView field, Report report)
{
    if (const Status s = usable(report); s != Status::Ok)
        return s;
    const int slot = buffer_.slotOf(field);
    if (slot < 0 || driver_)
        return fail(makeFileError(StoreFailure, QStringLiteral("no field %1").arg(field)), report,
                    FileMessage::RetrievalError, Status::Refused);
    // The value searched for is the one the buffer holds in that field. The record found becomes
    // current, but next() still continues from the earlier position.
    return takeRead(store().firstWith(table_, slot, layout_->toStored(slot, buffer_.at(slot))), report);
}

Status FileAccess::takeRead(const std::optional<Row>& row, Report report)
{
    if (!row) {
        // An absent row can mean either that there is none or that the store failed; only the
        // error code tells them apart, and only a failure is reported.
        if (store().lastError().code == RecordNotFound) {
            error_ = store().lastError();
            return Status::NotFound;
        }
        return storeError(report, FileMessage::RetrievalError);
    }
    take(*row);
    error_ = {};
    return Status::Ok;
}

Status FileAccess::orderedRowIds(const SavedPosition& from, bool backward, std::vector<std::int64_t>& ids,
                                 Report report)
{
    ids.clear();
    if (const Status s = usable(report); s != Status::Ok)
        return s;
    if (driver_)
        return fail(makeFileError(StoreFailure, QStringLiteral("this file is read forwards only")), report,
                    FileMessage::RetrievalError, Status::Refused);
    // The search runs from the position passed in, not from position_, so the buffer, the current
    // record and the stepping stay as they are.
    SeekRequest r{from.key, backward, from.fixed, from.from, from.values, from.rowId, 0};
    for (const auto& [slot, value] : from.where)
        r.where.emplace_back(slot, layout_->toStored(slot, value));
    if (!store().seekIds(table_, r, ids))
        return storeError(report, FileMessage::RetrievalError);
    error_ = {};
    return Status::Ok;
}

Status FileAccess::getRow(std::int64_t rowId, Report report)
{
    if (const Status s = usable(report); s != Status::Ok)
        return s;
    if (driver_) {
        error_ = makeFileError(RecordNotFound);
        return Status::NotFound;
    }
    // Makes the row current by its id alone. The reading position is not moved to it.
    return takeRead(store().read(table_, rowId), report);
}

Status FileAccess::getRows(const std::vector<std::int64_t>& rowIds, std::vector<SavedBuffer>& out, Report report)
{
    out.clear();
    if (const Status s = usable(report); s != Status::Ok)
        return s;
    if (driver_) {
        error_ = makeFileError(RecordNotFound);
        return Status::NotFound;
    }
    std::vector<Row> rows;
    if (!store().readRows(table_, rowIds, rows))
        return storeError(report, FileMessage::RetrievalError);
    // The store brings them in its own order.
    std::vector<std::pair<std::int64_t, std::size_t>> byId;
    byId.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        byId.emplace_back(rows[i].id, i);
    // Sorting pairs of id and place lets each requested id be looked up by halving while the rows
    // stay where they are.
    std::ranges::sort(byId);
    out.reserve(rows.size());
    for (const std::int64_t id : rowIds) {
        // Place 0 is the lowest there can be, so the search lands on the first pair with this id.
        // Asking for 7, 3, 7 gives the records in just that order, the repeated one twice.
        const auto at = std::ranges::lower_bound(byId, std::pair<std::int64_t, std::size_t>{id, 0});
        if (at == byId.end() || at->first != id)
            continue;  // gone
        Row& row = rows[at->second];
        // The copy of the buffer only supplies a record of the right layout, whose content is then
        // replaced; the file's own buffer does not change. As gone rows are left out, callers must
        // match results by row id, not by place.
        SavedBuffer saved{buffer_, row.id, row.version};
        saved.record.load(row);
        out.push_back(std::move(saved));
    }
    error_ = {};
    return Status::Ok;
}

Status FileAccess::getFieldOfRows(const std::vector<std::int64_t>& rowIds, int slot,
                                  std::vector<std::optional<Value>>& out, Report report)
{
    out.clear();
    if (const Status s = usable(report); s != Status::Ok)
        return s;
    if (driver_) {
        error_ = makeFileError(RecordNotFound);
        return Status::NotFound;
    }
    std::vector<Row> rows;
    if (!store().readRowColumns(table_, rowIds, {slot}, rows))
        return storeError(report, FileMessage::RetrievalError);
    // The store brings them in its own order.
    std::ranges::sort(rows, {}, &Row::id);
    // One entry per requested id, all empty at first. A row that is gone leaves its entry empty,
    // so places match those of rowIds, unlike in getRows().
    out.resize(rowIds.size());
    for (std::size_t i = 0; i < rowIds.size(); ++i) {
        const auto at = std::ranges::lower_bound(rows, rowIds[i], {}, &Row::id);
        if (at != rows.end() && at->id == rowIds[i])  // an id asked twice takes the value twice
            layout_->takeStored(slot, StoredValue(at->values.front()), out[i].emplace());
    }
    error_ = {};
    return Status::Ok;
}

std::optional<std::int64_t> FileAccess::records()
{
    // No value means that the count is unknown, which is not the same as 0 records. No message is
    // shown.
    if (usable(Report::Quiet) != Status::Ok || driver_)
        return std::nullopt;
    return store().count(table_);
}

// The slots of `fields` (fields of one value each) as a request's columns; refused, with
// the file's error, for a name the file has no field of.
Status FileAccess::requestColumns(const std::vector<QStringView>& fields, SeekRequest& r, Report report)
{
    for (QStringView field : fields) {
        const int slot = buffer_.slotOf(field);
        if (slot < 0)
            return fail(makeFileError(StoreFailure, QStringLiteral("no field %1").arg(field)), report,
                        FileMessage::RetrievalError, Status::Refused);
        // Columns follow the order of the names, and callers count on it: value i of a row read
        // this way belongs to fields[i].
        r.columns.push_back(slot);
    }
    return Status::Ok;
}

Status FileAccess::readFieldsAt(QStringView key, const std::vector<Value>& values,
                                const std::vector<QStringView>& fields, std::vector<Value>& into, Report report)
{
    Status refused = Status::Ok;
    std::optional<SeekRequest> request = keyRequest(key, report, refused);
    if (!request)
        return refused;
    SeekRequest& r = *request;
    const std::vector<int>& members = layout_->keys()[r.index].members;
    // With fewer values than the key has components, only the leading ones bind the search and its
    // first record answers. Values beyond the key's components are ignored.
    r.fixed = int(std::min(values.size(), members.size()));
    for (int i = 0; i < r.fixed; ++i) {
        const int slot = members[std::size_t(i)];
        // Each value is first brought to the form its field would hold, so that it compares equal
        // to what is stored.
        r.values[std::size_t(i)] = layout_->toStored(slot, layout_->normalized(slot, values[std::size_t(i)]));
    }
    r.limit = 1;
    if (const Status s = requestColumns(fields, r, report); s != Status::Ok)
        return s;
    // Read into a local row: the buffer, the current record and the position stay untouched.
    std::vector<Row> rows;
    if (const Status s = seekFirst(r, report, rows); s != Status::Ok)
        return s;
    into.resize(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
        layout_->takeStored(r.columns[i], std::move(rows.front().values[i]), into[i]);
    error_ = {};
    return Status::Ok;
}

Status FileAccess::readRange(QStringView key, int fixed, const std::vector<QStringView>& fields,
                             const std::function<void(const std::vector<Value>&)>& each, Report report)
{
    Status refused = Status::Ok;
    std::optional<SeekRequest> request = keyRequest(key, report, refused);
    if (!request)
        return refused;
    SeekRequest& r = *request;
    const int k = r.index;
    r.fixed = std::clamp(fixed, 0, int(r.values.size()));
    r.limit = kPassBatch;
    if (const Status s = requestColumns(fields, r, report); s != Status::Ok)
        return s;
    // The key's components past the range come along: the next batch goes on past the
    // last record of the one before.
    const std::vector<int>& members = layout_->keys()[k].members;
    // Rows carry the wanted fields first and the key's open components behind them. With 2 fields
    // and a key of 3 components of which 1 is fixed, places 0 and 1 are wanted and places 2 and 3
    // hold the second and third component.
    const std::size_t wanted = r.columns.size();
    for (std::size_t i = std::size_t(r.fixed); i < members.size(); ++i)
        r.columns.push_back(members[i]);
    std::vector<Row> rows;
    std::vector<Value> values(wanted);
    for (;;) {
        if (!store().seek(table_, r, rows))
            return storeError(report, FileMessage::RetrievalError);
        for (Row& row : rows) {
            // Only the wanted places are moved out. The key values behind them stay whole for the
            // next start, even when a wanted field is also part of the key.
            for (std::size_t i = 0; i < wanted; ++i)
                layout_->takeStored(r.columns[i], std::move(row.values[i]), values[i]);
            // The same vector serves every record, so a callback must copy what it wants to keep.
            each(values);
        }
        // A batch that is not full ends the pass. When the range ends exactly with a full batch,
        // one more query finds nothing and ends it.
        if (int(rows.size()) < r.limit)
            break;
        const Row& last = rows.back();
        // In the example of 2 fields and 1 fixed component, component 1 comes from place 2 + 1 - 1
        // = 2 and component 2 from place 3.
        for (std::size_t i = std::size_t(r.fixed); i < members.size(); ++i)
            r.values[i] = last.values[wanted + i - std::size_t(r.fixed)];
        r.from = SeekFrom::AfterRow;
        // The row id is needed beside the key values, since several records may share them.
        r.rowId = last.id;
    }
    error_ = {};
    return Status::Ok;
}

void FileAccess::restoreBuffer(const SavedBuffer& saved)
{
    // Brings back buffer, id and version together, so a later update is still checked against the
    // version that was read with this content. The reading position stays.
    changing();
    buffer_ = saved.record;
    rowId_ = saved.rowId;
    bufferRow_ = saved.rowId;
    version_ = saved.version;
}

void FileAccess::restorePosition(const SavedPosition& saved, int readAhead)
{
    changing();
    position_ = saved;
    dropBatch();
    // Holds for the next batch only; with 0 or less the usual sizes apply.
    readAhead_ = readAhead;
}

void FileAccess::setStepSlots(std::vector<int> wanted)
{
    // Sorted and without repeats, so that the same fields named in another order compare equal and
    // do not cost the rows read ahead. An empty list asks for whole records.
    std::ranges::sort(wanted);
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    if (wanted == stepSlots_)
        return;
    stepSlots_ = std::move(wanted);
    // The rows read ahead were read with the former fields and may lack one wanted now.
    dropBatch();
}

std::optional<bool> FileAccess::holdsOther(int key, const std::vector<StoredValue>& values, std::int64_t except)
{
    if (usable(Report::Quiet) != Status::Ok)
        return std::nullopt;
    // Two rows are enough: at most one of them can be the record to leave out, so a second one is
    // another holder.
    SeekRequest r{key, false, int(values.size()), SeekFrom::Start, values, 0, 2};
    std::vector<Row> rows;
    if (!store().seek(table_, r, rows)) {
        // No value means that the store could not be asked, which the caller must not take for a
        // free key.
        error_ = store().lastError();
        return std::nullopt;
    }
    return std::any_of(rows.begin(), rows.end(), [except](const Row& row) { return row.id != except; });
}

// --- writing ----------------------------------------------------------------------

bool FileAccess::hasNumberedKeys() const
{
    // autoNumber is the place of the numbered component counted from 1; 0 means the key has none.
    return std::any_of(storage_.keys.begin(), storage_.keys.end(), [](const KeyDef& k) { return k.autoNumber > 0; });
}

Status FileAccess::prime(Priming priming)
{
    if (const Status s = usable(Report::Show); s != Status::Ok)
        return s;
    changing();
    if (priming == Priming::ClearBuffer)
        buffer_.clear();
    bufferRow_ = 0;  // a new record
    // Initial values go in after the clearing. With a buffer that is kept they replace only the
    // fields they name; a field the layout does not have is passed over.
    for (const InitialValue& iv : storage_.initials) {
        const int slot = layout_->slotOf(qs(iv.field));
        if (slot >= 0)
            buffer_.setAt(slot, layout_->initialValue(iv));
    }
    reserved_ = false;
    if (!hasNumberedKeys() || driver_)
        return Status::Ok;
    // Checked before number(), because a reservation stores the record at once.
    if (const auto e = misfit(buffer_))
        return fail(*e, Report::Show, FileMessage::InsertError, Status::Refused);
    // The record is stored now to hold its number; insert() later fills it in, and
    // cancelReserved() takes it away.
    return number(true, Report::Show);
}

// Each numbered key takes the highest number among the records with the same
// leading components plus one, and the record is added in the same transaction,
// so no other station can take the number in between.
Status FileAccess::number(bool reserve, Report report)
{
    StoreConnection& s = store();
    const std::vector<KeySlots>& keys = layout_->keys();
    for (int tries = 1;; ++tries) {
        // Each try has its own transaction, so the highest number is read afresh each time.
        DataContext::Transaction tx(context_);
        std::optional<std::int64_t> id;
        std::int64_t version = 0;
        FileError full;  // a numbered field that holds no higher number
        if (tx.ok()) {
            bool numbered = true;
            for (std::size_t k = 0; k < keys.size() && numbered; ++k) {
                const int n = keys[k].autoNumber;
                if (n <= 0)
                    continue;
                // The components before the numbered one select the group. For a key on year and
                // number, n is 2 and the prefix is the year alone; a highest number of 41 gives
                // 42.
                std::vector<StoredValue> prefix = keyValues(int(k), buffer_);
                prefix.resize(std::size_t(n - 1), std::int64_t{0});
                const int slot = keys[k].members[std::size_t(n - 1)];
                const auto highest = s.highest(table_, int(k), n - 1, prefix);
                numbered = highest.has_value();
                // Compared before adding one. `full` ends the work without the retries below,
                // which would read the same highest number.
                if (numbered && *highest >= largestNumber(layout_->slotList()[slot].field->type)) {
                    full = makeFileError(StoreFailure, QStringLiteral("%1: no number left after %2 in %3")
                                                           .arg(qs(storage_.keys[k].name))
                                                           .arg(*highest)
                                                           .arg(layout_->slotList()[slot].name));
                    numbered = false;
                }
                // The number goes into the buffer at once, so a following key that has this field
                // among its leading components counts within the new value.
                if (numbered)
                    buffer_.setAt(slot, *highest + 1);
            }
            if (numbered)
                id = s.insert(table_, buffer_.stored(), &version);
            // Noted before the commit, which may leave an error of its own.
            error_ = full ? full : s.lastError();
            // A failed statement left nothing behind, so the transaction ends the same
            // way either way; an outer transaction goes on.
            if (!tx.commit()) {
                // An insert whose commit failed has not happened, so its id must not become the
                // current record.
                id.reset();
                error_ = tx.error();
            }
        } else {
            error_ = tx.error();
        }
        if (id) {
            // The file's own state changes only after the commit has succeeded.
            rowId_ = *id;
            bufferRow_ = *id;
            version_ = version;
            reserved_ = reserve;
            if (ReservationRegister* reservations = context_.environment().reservations(); reserve && reservations)
                reservations->noteReserved(qs(storage_.label), rowId_, version_);
            wrote();
            error_ = {};
            return Status::Ok;
        }
        if (full) {  // another try would not get past it
            if (report == Report::Show)
                showFileMessage(FileMessage::InsertError, {name(), error_.errorText(), {}, {}});
            return Status::Refused;
        }
        // A value that no number changes is a plain duplicate, not worth another try.
        if (const int k = error_.code == DuplicateKey ? clashingKey(0, false) : -1; k >= 0) {
            // A reservation does not take a unique value another record holds (mostly
            // the blank name of another station's new record): the record is numbered
            // without being reserved, and its insert numbers it anew.
            if (reserve) {
                rowId_ = 0;
                version_ = 0;
                reserved_ = false;
                error_ = {};
                return Status::Ok;
            }
            return duplicateKey(report, 0, k);
        }
        // Up to three tries run without a word, since another station may just have been in the
        // way.
        if (tries < 3)
            continue;
        if (report == Report::Quiet ||
            !showFileMessage(FileMessage::AutoIncrementError, {name(), error_.errorText(), {}, {}}))
            return Status::Refused;
        // The loop raises this to 1, so a user who agrees to go on gets a new round of three.
        tries = 0;
    }
}

int FileAccess::clashingKey(std::int64_t self, bool numberedToo)
{
    const std::vector<KeySlots>& keys = layout_->keys();
    // The fields that receive numbers. Without numberedToo, keys containing one are passed over,
    // because another number would settle their clash; what is left is a clash that retrying
    // cannot cure.
    std::vector<int> numbered;
    for (const KeySlots& k : keys)
        if (k.autoNumber > 0)
            numbered.push_back(k.members[std::size_t(k.autoNumber - 1)]);
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (!storage_.keys[k].unique)
            continue;
        // Such a key is not held to be unique while this field is blank, so equal values are no
        // clash then. Both sides are compared in stored form.
        if (const int zero = keys[k].uniqueUnlessZero;
            zero >= 0 && layout_->toStored(zero, buffer_.at(zero)) == layout_->toStored(zero, layout_->blank(zero)))
            continue;
        if (!numberedToo && std::any_of(keys[k].members.begin(), keys[k].members.end(), [&](int slot) {
                return std::find(numbered.begin(), numbered.end(), slot) != numbered.end();
            }))
            continue;
        const auto held = holdsOther(int(k), keyValues(int(k), buffer_), self);
        // A failed look ends the search with -1, the same result as finding no clash.
        if (!held)
            return -1;
        if (*held)
            return int(k);
    }
    return -1;
}

Status FileAccess::duplicateKey(Report report, std::int64_t self, int key)
{
    // A caller that already knows the clashing key passes it and spares the search. When none is
    // found, the message goes without a description.
    const int k = key >= 0 ? key : clashingKey(self, true);
    const QString description = k >= 0 ? qs(storage_.keys[std::size_t(k)].description) : QString();
    error_ = makeFileError(DuplicateKey);
    if (report == Report::Show)
        showFileMessage(FileMessage::DuplicateKey, {name(), error_.errorText(), description, {}});
    return Status::Refused;
}

Status FileAccess::insert(Report report)
{
    if (const Status s = usable(report); s != Status::Ok)
        return s;
    changing();
    // The rules are checked before the ranges, and both before anything is stored, so a refused
    // record leaves the file as it was.
    if (const Status s = validateRecord(report); s != Status::Ok)
        return s;
    if (const auto e = misfit(buffer_))
        return fail(*e, report, FileMessage::InsertError, Status::Refused);
    if (driver_) {
        // Driver files take records as they come: no reservation, numbering or duplicate check
        // applies to them.
        const FileError e = driver_->append(buffer_);
        return e ? fail(e, report, FileMessage::InsertError, Status::Refused) : Status::Ok;
    }
    // A reserved record is already stored, so inserting it means filling it in with an update. The
    // loop ends without returning when the reservation turns out to be gone.
    for (int tries = 1; reserved_; ++tries) {
        std::int64_t version = 0;
        // No version is asked for, so the record is written whatever version it has reached.
        switch (store().update(table_, rowId_, std::nullopt, buffer_.stored(), &version)) {
        case WriteResult::Done:
            version_ = version;
            reserved_ = false;
            wrote();
            error_ = {};
            return Status::Ok;
        case WriteResult::Duplicate:
            // Stands as a refusal when a holder of the key is found, or after the third try when
            // none is.
            if (const int k = clashingKey(rowId_, true); k >= 0 || tries == kDuplicateTries)
                return duplicateKey(report, rowId_, k);
            break;  // the record that held the key let it go meanwhile: once more
        case WriteResult::Missing: reserved_ = false; break;  // someone removed it: add anew
        default: return storeError(report, FileMessage::InsertError);
        }
    }
    // Also reached after a lost reservation; the record then gets a new number.
    if (hasNumberedKeys())
        return number(false, report);
    std::optional<std::int64_t> id;
    std::int64_t version = 0;
    for (int tries = 1; !id; ++tries) {
        id = store().insert(table_, buffer_.stored(), &version);
        if (id)
            break;
        if (store().lastError().code != DuplicateKey)
            return storeError(report, FileMessage::InsertError);
        // Row id 0 leaves no record out, so every holder of the key counts as a clash.
        if (const int k = clashingKey(0, true); k >= 0 || tries == kDuplicateTries)
            return duplicateKey(report, 0, k);
    }
    rowId_ = *id;
    bufferRow_ = *id;
    version_ = version;
    wrote();
    error_ = {};
    return Status::Ok;
}

Status FileAccess::update(OnChanged onChanged, Report report)
{
    if (const Status s = usable(report); s != Status::Ok)
        return s;
    changing();
    if (rowId_ == 0)
        return fail(makeFileError(RecordNotFound), report, FileMessage::UpdateError, Status::Refused);
    if (const Status s = validateRecord(report); s != Status::Ok)
        return s;
    if (const auto e = misfit(buffer_))
        return fail(*e, report, FileMessage::UpdateError, Status::Refused);
    std::vector<StoredValue> values = buffer_.stored();
    // The fields changed since the record was read, when its image is at hand.
    std::optional<std::vector<int>> changed;
    // Row and version must both match, since an image of an older version would make fields look
    // unchanged that are not. After an insert or a step there may be no matching image; the whole
    // record is written then.
    if (image_.row == rowId_ && image_.version == version_ && image_.values.size() == values.size()) {
        changed.emplace();
        for (std::size_t i = 0; i < values.size(); ++i)
            if (!(values[i] == image_.values[i]))
                changed->push_back(int(i));
    }
    for (int tries = 1;; ++tries) {
        std::int64_t version = 0;
        // Either way version_ goes along, so a record that another station has written since is
        // reported as changed instead of being overwritten.
        const WriteResult written = changed
                                        ? store().updateChanged(table_, rowId_, version_, values, *changed, &version)
                                        : store().update(table_, rowId_, version_, values, &version);
        switch (written) {
        case WriteResult::Done:
            // The values are given away only on success, because another try still needs them. The
            // new image allows the next update to write just its changes.
            keepImage(rowId_, version, std::move(values));
            version_ = version;
            reserved_ = false;
            wrote();
            error_ = {};
            return Status::Ok;
        case WriteResult::Changed: return changedMeanwhile(onChanged, report);
        case WriteResult::Duplicate:
            if (const int k = clashingKey(rowId_, true); k >= 0 || tries == kDuplicateTries)
                return duplicateKey(report, rowId_, k);
            break;  // the record that held the key let it go meanwhile: once more
        default: return storeError(report, FileMessage::UpdateError);
        }
    }
}

Status FileAccess::changedMeanwhile(OnChanged onChanged, Report report)
{
    const bool showTheirs = onChanged != OnChanged::KeepBuffer;
    // Watch the other station's version from now on.
    if (const auto row = store().read(table_, rowId_)) {
        // Read at version 4 and changed by another station to 5, the record is now watched at 5,
        // so a second update goes through unless it changes again. The image still belongs to
        // version 4, so that update writes the whole record.
        version_ = row->version;
        // With KeepBuffer the user's values stay and only the version moves on; otherwise they are
        // replaced by the stored ones.
        if (showTheirs)
            buffer_.load(*row);
    }
    error_ = makeFileError(RecordChanged);
    if (report == Report::Show)
        showFileMessage(
            onChanged == OnChanged::ShowTheirs ? FileMessage::RecordChangedShown : FileMessage::RecordChanged,
            {name(), {}, {}, {}});
    return Status::Changed;
}

Status FileAccess::remove(Report report)
{
    if (const Status s = usable(report); s != Status::Ok)
        return s;
    changing();
    if (rowId_ == 0)
        return fail(makeFileError(RecordNotFound), report, FileMessage::DeleteError, Status::Refused);
    // The version goes along, so a record changed since it was read is not removed unseen. The
    // caller's buffer is kept, and a repeated remove() works against the new version.
    switch (store().remove(table_, rowId_, version_)) {
    case WriteResult::Done: break;
    case WriteResult::Changed: return changedMeanwhile(OnChanged::KeepBuffer, report);
    default: return storeError(report, FileMessage::DeleteError);
    }
    // bufferRow_ keeps the id, so that a rollback can make the record current again. The buffer
    // keeps its values as well.
    rowId_ = 0;
    reserved_ = false;
    wrote();
    error_ = {};
    return Status::Ok;
}

Status FileAccess::cancelReserved()
{
    // Without a reservation there is nothing to do, and this succeeds even on a closed file.
    if (!reserved_)
        return Status::Ok;
    if (const Status s = usable(Report::Show); s != Status::Ok)
        return s;
    changing();
    // Only a failure of the store counts. A reserved record that someone else has removed is gone
    // as wanted.
    if (store().remove(table_, rowId_, std::nullopt) == WriteResult::Failed)
        return storeError(Report::Show, FileMessage::DeleteError);
    reserved_ = false;
    rowId_ = 0;
    wrote();
    return Status::Ok;
}

Status FileAccess::add()
{
    if (const Status s = usable(Report::Quiet); s != Status::Ok)
        return s;
    changing();
    // This way of adding checks ranges only: the rules, the numbering and messages belong to
    // insert(). A duplicate key is refused at once, with the store's error kept for the caller.
    if (const auto e = misfit(buffer_))
        return fail(*e, Report::Quiet, FileMessage::InsertError, Status::Refused);
    if (driver_) {
        error_ = driver_->append(buffer_);
        return error_ ? Status::Refused : Status::Ok;
    }
    std::int64_t version = 0;
    const auto id = store().insert(table_, buffer_.stored(), &version);
    error_ = store().lastError();
    if (!id)
        return Status::Refused;
    rowId_ = *id;
    bufferRow_ = *id;
    version_ = version;
    wrote();
    return Status::Ok;
}

Status FileAccess::put()
{
    if (const Status s = usable(Report::Quiet); s != Status::Ok)
        return s;
    changing();
    if (rowId_ == 0) {
        error_ = makeFileError(RecordNotFound);
        return Status::Refused;
    }
    if (const auto e = misfit(buffer_))
        return fail(*e, Report::Quiet, FileMessage::UpdateError, Status::Refused);
    std::int64_t version = 0;
    // No version is passed, so the buffer replaces the record even when another station changed it
    // meanwhile; update() is the call that notices this.
    const WriteResult r = store().update(table_, rowId_, std::nullopt, buffer_.stored(), &version);
    error_ = store().lastError();
    if (r != WriteResult::Done)
        return Status::Refused;
    version_ = version;
    wrote();
    return Status::Ok;
}

Status FileAccess::erase()
{
    if (const Status s = usable(Report::Quiet); s != Status::Ok)
        return s;
    changing();
    // Without a current record the store is not asked, and the result is the same as for a record
    // that is gone. As in put(), the version is not compared.
    const WriteResult r = rowId_ ? store().remove(table_, rowId_, std::nullopt) : WriteResult::Missing;
    error_ = r == WriteResult::Missing ? makeFileError(RecordNotFound) : store().lastError();
    if (r != WriteResult::Done)
        return Status::Refused;
    rowId_ = 0;
    wrote();
    return Status::Ok;
}

Status FileAccess::emptyFile()
{
    if (const Status s = usable(Report::Quiet); s != Status::Ok)
        return s;
    changing();
    if (driver_)
        error_ = driver_->clear();
    else
        error_ = store().clear(table_) ? FileError{} : store().lastError();
    // The current record and a reservation are let go whatever the outcome, and wrote() makes the
    // next step read anew.
    rowId_ = 0;
    reserved_ = false;
    wrote();
    return error_ ? Status::Refused : Status::Ok;
}

// --- validation ---------------------------------------------------------------------

Status FileAccess::validateField(QStringView field, Report report)
{
    const int slot = buffer_.slotOf(field);
    // A field the buffer does not know has no rule to break and passes.
    return slot < 0 ? Status::Ok : checkSlot(slot, report);
}

Status FileAccess::checkSlot(int slot, Report report)
{
    for (const RuleDef& rule : storage_.rules) {
        // A field may have several rules; each must allow the value, and the first that does not
        // ends the check.
        if (layout_->slotOf(qs(rule.field)) != slot)
            continue;
        const Value& v = buffer_.at(slot);
        bool allowed = false;
        if (isTextField(*layout_->slotList()[slot].field)) {
            // Trailing blanks do not count on either side, so a padded value matches its listed
            // text. Case does count.
            const QString text = trimmedRight(valueText(v));
            for (std::string_view a : rule.values)
                allowed = allowed || trimmedRight(qs(a)) == text;
        } else {
            // Numbers compare by value with the listed texts: 1 passes "1".
            const auto number = Decimal::parse(valueText(v).toStdString());
            for (std::string_view a : rule.values) {
                const auto listed = Decimal::parse(a);
                allowed = allowed || (number && listed && *number == *listed);
            }
        }
        if (!allowed) {
            // The code is NoError because the store did not fail; the refusal shows in the
            // returned status and the rule's description.
            error_ = FileError{NoError, qs(rule.description)};
            if (report == Report::Show)
                showFileMessage(FileMessage::ValueError, {name(), {}, qs(rule.listText), qs(rule.description)});
            return Status::Refused;
        }
    }
    return Status::Ok;
}

Status FileAccess::validateRecord(Report report)
{
    std::vector<int> checked;  // in field order
    for (const RuleDef& rule : storage_.rules)
        if (const int slot = layout_->slotOf(qs(rule.field)); slot >= 0)
            checked.push_back(slot);
    // checkSlot() goes through all rules of a field itself, so a field with two rules must stand
    // here once. The order makes the first wrong field of the record the one reported, whatever
    // the order of the rules.
    std::sort(checked.begin(), checked.end());
    checked.erase(std::unique(checked.begin(), checked.end()), checked.end());
    for (int slot : checked)
        if (const Status s = checkSlot(slot, report); s != Status::Ok)
            return s;
    return Status::Ok;
}

}  // namespace platform::data
