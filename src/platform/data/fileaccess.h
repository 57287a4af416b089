#pragma once
// FileAccess: one data file in one context: its record buffer (the file's
// single current record), its open count, its position in a key, the watched
// record and the reservation of a primed new record.
//
// Every operation returns Status::Ok or why not; errors are shown through the
// error reporter unless the caller asks for Report::Quiet (the "try" forms),
// and lastError() tells the error number and text either way.

#include <functional>
#include <optional>
#include <vector>

#include "platform/data/context.h"
#include "platform/data/filemessages.h"
#include "platform/data/record.h"

namespace platform::data {

// Every Status is looked at: a caller that may ignore one says so with a cast to void
// and the reason.
enum class [[nodiscard]] Status : int {
    Ok = 0,
    NotFound = 1,  // no such record; next/previous ran past the end (never a message)
    Refused = 2,   // validation, duplicate key, related records, the user said no, a write error
    Fatal = 3,     // the file cannot be used (not opened, cannot be opened)
    Changed = 4,   // the watched record was changed by another station
    Failed = 5,    // a write failed in a way that another try may get past (FileRelations::remove)
};

enum class Report : std::uint8_t { Quiet, Show };

// What FileAccess::prime starts from.
enum class Priming : std::uint8_t {
    ClearBuffer,  // an empty record
    KeepBuffer,   // the values already in the buffer (the initial values still apply)
};

// What an update does when another station changed the record since it was read.
enum class OnChanged : std::uint8_t {
    KeepBuffer,               // the buffer keeps this station's values (message 6)
    ShowTheirs,               // the buffer takes the other station's values (message 7: recall yours)
    ShowTheirsWithoutRecall,  // the same where nothing can be recalled (message 6)
};

class FileAccess {
public:
    FileAccess(DataContext& context, const FileDef& def);
    ~FileAccess();
    FileAccess(const FileAccess&) = delete;
    FileAccess& operator=(const FileAccess&) = delete;

    const FileDef& def() const { return def_; }            // this file (an alias keeps its own prefix)
    const FileDef& storageDef() const { return storage_; }  // the file whose rows it reaches
    QString label() const;
    // The file's name for messages: the resolved name.
    QString name() const;
    DataContext& context() { return context_; }

    Record& record() { return buffer_; }
    const Record& record() const { return buffer_; }

    // Counted per context: the file is opened on the first open and closed when the
    // count returns to 0. A missing file (or database, or table) is created.
    // Closing an outside file completes the records added to it; when that fails
    // (a full disk, a vanished folder) they are lost: Refused, with message 4.
    Status open(Report report = Report::Show);
    Status close(Report report = Report::Show);
    bool isOpen() const { return openCount_ > 0; }
    int openCount() const { return openCount_; }
    // The number of the file's table among the change notices (ChangeNotices); -1 for
    // a file not open, a work file or an outside program's file.
    int changeTable() const { return changeTable_; }

    // --- reading ------------------------------------------------------------
    // The record whose key components equal the buffer's (the first of equal ones).
    Status fetch(QStringView key, Report report = Report::Show);
    // Positions in a key (empty name: the order of adding) so that next() reads the
    // first record at or after the buffer's key values and previous() the last one
    // at or before them.
    Status setPosition(QStringView key = {});
    // Start or end of a key: next() reads the first record, previous() the last.
    Status setToStart(QStringView key = {});
    // Limits next/previous to the records whose first `fixed` key components equal
    // the buffer's; positions at the range's start.
    Status setRange(QStringView key, int fixed);
    Status next(Report report = Report::Show);
    Status previous(Report report = Report::Show);
    // Rereads the current record (watching it again).
    Status reget(Report report = Report::Show);
    // Reads the first record, in no particular order, whose `field` holds the value the
    // buffer has there: a look for any record naming a code where no key leads by the
    // field. The position stays as it was.
    Status fetchFirstWith(QStringView field, Report report = Report::Show);
    std::optional<std::int64_t> records();
    // A pass over a range that needs a few fields of many records: the records whose
    // first `fixed` components of `key` equal the buffer's, in key order; `each` gets the
    // values of `fields` (fields of one value each), in that order, record by record, and
    // writes nothing. Only those fields are read; the buffer, the current record and the
    // position stay as they are.
    Status readRange(QStringView key, int fixed, const std::vector<QStringView>& fields,
                     const std::function<void(const std::vector<Value>&)>& each, Report report = Report::Show);
    // A look at a few fields of one record: `into` gets the values of `fields` (fields of
    // one value each) of the first record in `key` order whose first components equal
    // `values` (in the key's order), as fetch would find it; NotFound when there is none.
    // Only those fields are read; the buffer, the current record and the position stay
    // as they are.
    Status readFieldsAt(QStringView key, const std::vector<Value>& values, const std::vector<QStringView>& fields,
                        std::vector<Value>& into, Report report = Report::Show);

    // --- writing ------------------------------------------------------------
    // A new record: cleared (unless Priming::KeepBuffer), the initial values, and for a
    // file with numbered keys its numbers, the record being added at once to reserve them.
    Status prime(Priming priming = Priming::ClearBuffer);
    // Validates and adds the buffer (writes over the reserved record, or numbers it).
    Status insert(Report report = Report::Show);
    // Validates and writes the buffer over the current record, if nobody changed it
    // since it was read; what happens when somebody did: see OnChanged.
    Status update(OnChanged onChanged = OnChanged::KeepBuffer, Report report = Report::Show);
    // Deletes the current record (no related files; see FileRelations), if nobody
    // changed it since it was read (Changed and message 6 otherwise, as update).
    Status remove(Report report = Report::Show);
    // Deletes the record added when priming; the buffer keeps its values.
    Status cancelReserved();
    bool isReserved() const { return reserved_; }

    // Direct record statements: no validation, numbering, watching or messages.
    Status add();      // adds the buffer as a new record
    Status put();      // writes the buffer over the current record
    Status erase();    // deletes the current record
    Status emptyFile();  // removes every record (work files)

    // --- validation -----------------------------------------------------------
    Status validateField(QStringView field, Report report = Report::Show);
    Status validateRecord(Report report = Report::Show);

    // --- nesting --------------------------------------------------------------
    struct SavedBuffer {
        Record record;
        std::int64_t rowId;
        std::int64_t version;
    };
    SavedBuffer saveBuffer() const { return {buffer_, rowId_, version_}; }
    void restoreBuffer(const SavedBuffer& saved);

    struct SavedPosition {
        int key = -1;
        int fixed = 0;
        SeekFrom from = SeekFrom::Start;
        std::vector<StoredValue> values;
        std::int64_t rowId = 0;
        // Only the records whose slots hold these values (normalized, as the slots hold
        // them), tested by the store: next and previous read past the others.
        std::vector<std::pair<int, Value>> where;
    };
    SavedPosition savePosition() const { return position_; }
    // readAhead: how many records the next step reads from the store at once (a list
    // that needs one row more reads one); 0: the usual batch.
    void restorePosition(const SavedPosition& saved, int readAhead = 0);
    // Steps (next, previous) read only these slots of each record, with the fields of the
    // position's key and its `where`; the buffer's other fields are blank. A pass that
    // tests a field or two of many records (a list's query) reads them so, and the whole
    // record (reget) only where it needs it. Empty: whole records, as after opening. Kept
    // until set again; the records read ahead are dropped.
    void setStepSlots(std::vector<int> wanted);
    bool readsStepSlots() const { return !stepSlots_.empty(); }
    // The ids of every record that the steps from `from` would read (its key or column
    // order, its range and `where`), forwards or backwards, in that order; no record is
    // read: a list's order taken once. The buffer and the position stay as they are.
    Status orderedRowIds(const SavedPosition& from, bool backward, std::vector<std::int64_t>& ids,
                         Report report = Report::Show);
    // The record of a row id into the buffer, current and watched (as reget); NotFound
    // when it is gone.
    Status getRow(std::int64_t rowId, Report report = Report::Show);
    // The records of these row ids that are still there, in the order of `ids` (a gone one
    // passed over), read from the store at once: a page of an order taken once. Neither
    // the buffer nor the position changes.
    Status getRows(const std::vector<std::int64_t>& rowIds, std::vector<SavedBuffer>& out,
                   Report report = Report::Show);
    // The value of the field of slot `slot` in the records of these row ids, in the order
    // of `ids`, nothing for one gone, read from the store at once without the rest of the
    // records: what a search through an order taken once compares. Neither the buffer nor
    // the position changes.
    Status getFieldOfRows(const std::vector<std::int64_t>& rowIds, int slot, std::vector<std::optional<Value>>& out,
                          Report report = Report::Show);

    const FileError& lastError() const { return error_; }
    std::int64_t rowId() const { return rowId_; }  // the current record's hidden id, 0 when none

    // The end of the outermost transaction in which this file's state changed (the
    // context tells it). After a rollback a file written in the transaction is back
    // at the position, row, version and reservation it had when the transaction
    // began, when its buffer still holds the record it was on then; else (a record
    // added or read in the transaction) it has no current record. Its buffer keeps
    // what it holds.
    void transactionEnded(TransactionEnd end);

private:
    friend class FileRelations;
    friend class ViewAccess;

    Status usable(Report report);
    Status openStorage(Report report);
    StoreConnection& store() { return *context_.connection(); }
    int keyIndex(QStringView key) const;
    std::vector<StoredValue> keyValues(int key, const Record& from) const;
    std::vector<StoredValue> keyValues(int key, const Row& from) const;
    // The values of a key's components in a row, into `out` (its room reused); a row that
    // brings only `columns` (ascending, the key's among them) has them in that order.
    void keyValues(int key, const Row& from, std::vector<StoredValue>& out, const std::vector<int>& columns = {}) const;
    void take(const Row& row);  // into the buffer, current and watched
    void take(Row&& row, const std::vector<int>& columns = {});  // columns: as keyValues
    void dropBatch();  // the rows read ahead; the next step reads a first batch
    // Before the state changes: inside a transaction, keeps the state the file had
    // when the transaction began (once per transaction).
    void changing();
    // After a write inside a transaction: a rollback returns the kept state.
    void wrote();
    Status step(bool backward, Report report);
    Status fail(const FileError& e, Report report, FileMessage m, Status result);
    Status storeError(Report report, FileMessage m);
    // A read of the store along `key` from the buffer's values (its index and values); none,
    // with the refusal in `refused`, when the file cannot be read or has no such key.
    std::optional<SeekRequest> keyRequest(QStringView key, Report report, Status& refused);
    Status requestColumns(const std::vector<QStringView>& fields, SeekRequest& r, Report report);
    // The rows of a read of the store; NotFound when it found none, or the store's error.
    Status seekFirst(const SeekRequest& r, Report report, std::vector<Row>& rows);
    // A row read by id or by a field into the buffer; NotFound or the store's error.
    Status takeRead(const std::optional<Row>& row, Report report);
    // The watched record was changed by another station: message 6 (7 with
    // OnChanged::ShowTheirs), the buffer taking their version unless
    // OnChanged::KeepBuffer, and their version watched.
    Status changedMeanwhile(OnChanged onChanged, Report report);
    Status number(bool reserve, Report report);
    // The first unique key in which a record other than row `self` holds the buffer's
    // values, -1 when none; without `numberedToo` the keys holding a numbered
    // component are passed over (a new number may clear them).
    int clashingKey(std::int64_t self, bool numberedToo);
    // Refuses with message 13, naming `key`, or when it is -1 the first unique key
    // that another record holds.
    Status duplicateKey(Report report, std::int64_t self, int key = -1);
    Status checkSlot(int slot, Report report);
    bool hasNumberedKeys() const;
    // Whether a record other than row `except` has `values` in the first components
    // of `key`; nothing on a read error (lastError says which).
    std::optional<bool> holdsOther(int key, const std::vector<StoredValue>& values, std::int64_t except);

    DataContext& context_;
    const FileDef& def_;
    const FileDef& storage_;
    std::shared_ptr<const FileLayout> layout_;
    Record buffer_;
    int openCount_ = 0;
    int table_ = -1;
    int changeTable_ = -1;
    bool readOnly_ = false;
    std::unique_ptr<RecordDriver> driver_;
    QString name_;

    std::int64_t rowId_ = 0;    // current record
    std::int64_t bufferRow_ = 0;  // the record whose values the buffer took (read, added); 0 a new one
    std::int64_t version_ = 0;  // its version when read (watched)
    bool reserved_ = false;
    // The values a record held at a version, as read (fetch) or written: an update of
    // that record at that version writes only what differs from them. A row id and
    // version name one content, so the image serves whatever happened to the buffer
    // between (a buffer restored, a transaction rolled back) while they match.
    struct Image {
        std::int64_t row = 0;
        std::int64_t version = 0;
        std::vector<StoredValue> values;
    };
    Image image_;
    void keepImage(std::int64_t row, std::int64_t version, std::vector<StoredValue>&& values);

    SavedPosition position_;
    struct BeforeTransaction {
        std::int64_t rowId = 0;
        std::int64_t version = 0;
        bool reserved = false;
        SavedPosition position;
    };
    BeforeTransaction before_;
    std::uint64_t keptFor_ = 0;  // the transaction whose start before_ holds; 0 none
    bool wroteInTransaction_ = false;
    std::vector<Row> batch_;  // rows read ahead, in the direction of travel
    std::size_t batchAt_ = 0;  // the next of them
    int batchSize_ = 0;        // how many the last batch asked for; 0: the next is a first batch
    bool batchLast_ = false;   // it came back short: nothing followed its last row
    int readAhead_ = 0;        // the next batch's size when not 0
    bool batchBackward_ = false;
    std::uint64_t batchGeneration_ = 0;
    std::vector<int> stepSlots_;     // setStepSlots; empty: whole records
    std::vector<int> batchColumns_;  // the slots the batch's rows bring, ascending; empty: all

    FileError error_;
};

}  // namespace platform::data
