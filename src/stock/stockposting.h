#pragma once
// KnjizenjeZaloge: the stock posting of document lines. A goods line (product kind
// "B") moves the stock record (ZALOGA) of its warehouse and product when it is
// added, changed or deleted. The line, its serial numbers (through the line's
// relations), the stock record and the buy-back register are written in one
// transaction (the caller's, when one is open): a failure at any step leaves all
// of them as they were. A failure inside the caller's transaction makes that one roll
// back too; a posting in a transaction of its own is tried again when another
// station changed the stock record under it (a server store).
//
// The stock figures are changed relative to what the record holds inside the
// transaction; nothing read before it began is written back, so postings of one
// product by several stations at once all count.
//
// What a change or delete takes back comes from the line as stored, read inside the
// transaction, and is reversed with the stock sign the line was posted with
// (DOKPROME:PROMETNAZALOGO); a new posting stores the sign it used. The variants
// that price a line at the moving average store that cost in DOKPROME:NABAVNACENA,
// so that deleting the line later returns what it took.
//
// The average cost of a stock record is its value divided by its quantity while both
// are above 0, else its last purchase price. A record that is missing starts from 0
// and takes the signed change; a record left with quantity 0 has value 0.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/data/fileaccess.h"
#include "platform/services/deferredmessages.h"
#include "stock/postingcontext.h"

namespace platform::data {
class DataContext;
class FileRelations;
}

namespace stock {

// The window requests that post: the numbers the windows use (ZahtevaOkna).
enum class PostingRequest : std::uint8_t { Add = 1, Change = 2, Delete = 3 };

// Where the posting comes from; each applies the rule with its own differences.
enum class PostingVariant : std::uint8_t {
    // The delivery-note line form: the context's sign, the line costed at the average
    // (4 places, stored on the line), the buy-back register booked.
    LineForm,
    // A copied note: the context's sign, the average of the day (4 places, stored on
    // the line, as the line form costs a line); numbers kept.
    Copy,
    // Lines from a handheld terminal: always "-", the average (4 places, stored on the
    // line); a new stock record takes the line's net cost as last purchase price; the
    // line keeps the reading's position as its number.
    TerminalImport,
    // A cancelling note's lines: the context's sign, the average (2 places, stored on
    // the line); a new stock record takes the line's net cost as last purchase price.
    CancellingNote,
    // A note made from a pro-forma: always "-", the average (4 places, stored); a stock
    // failure is a warning naming the product, with no stop prompt.
    ProformaNote,
    // Receipt lines, transfer receipts, an order turned into a receipt: the
    // context's sign, the net purchase price (1 - discount) x price (4 places), which
    // becomes the last purchase price.
    Receipt,
    // A whole document turned into an issue or mirrored into another warehouse: the
    // context's sign, the average (2 places, stored on the line); a missing stock record
    // starts from 0 with the line's net cost as its price and last purchase price; an
    // existing record's last purchase price stays; the line keeps its number.
    Transfer,
    // Lines of a return to a supplier: as Receipt, but the net purchase price becomes
    // the last purchase price only of a stock record the line creates; an existing
    // record keeps its own (the goods go back at the price they came in).
    Return,
    // New variants go last: a line keeps its variant's number (postingMark).
};
constexpr PostingVariant kLastVariant = PostingVariant::Return;

// The mark a posting leaves on its line (DOKPROME:NACINKNJIZENJA): the variant that
// costed it. 0 on lines posted before lines kept it.
std::uint8_t postingMark(PostingVariant variant);
// The variant a stored line moves stock as: its mark's, else a "+" line as a receipt
// (at its net price) and any other as the line form (at the average).
PostingVariant postedVariant(const platform::data::Record& line);
// Whether the posting moved stock with a stored line: a line that carries its mark did;
// one without (posted before lines kept it, or never posted) did when its document is
// a delivery note or a goods receipt (mark "I" or "N") and its sign is "+" or "-". The
// lines of orders and pro-forma invoices are written without a posting, whatever their
// kind's sign: they move no stock and keep the prices they were given.
bool movedStock(const platform::data::Record& line);
// Whether the variant costs its lines at the stock record's average (else at the net
// purchase price, which becomes the last purchase price).
bool costsAtAverage(PostingVariant variant);

// One line's move of its stock record: the step that live posting applies to the record
// it reads and the stock reconstruction folds over a product's lines.
struct StockMove {
    platform::Decimal cost;  // the cost the line moves at (stored on an average-costed line)
    int sign = 0;
    platform::Decimal quantity;
    platform::Decimal value;                     // quantity x cost
    std::optional<platform::Decimal> lastPrice;  // the record's new last purchase price
};
enum class Costing : std::uint8_t {
    Now,     // at what the record holds now (a posting, a re-costed line)
    Stored,  // an average-costed line at the cost stored on it
};
// A record that is missing starts from zeros and this last purchase price.
platform::Decimal newRecordLastPrice(const platform::data::Record& line, PostingVariant variant);
StockMove stockMove(const platform::data::Record& stock, const platform::data::Record& line, PostingVariant variant,
                    int sign, Costing costing = Costing::Now);
// Applies moves to a stock record (ZALOGA): quantity and value, the value cleared at
// quantity 0, and the last purchase price when one is given.
void applyMoves(platform::data::Record& stock, std::initializer_list<const StockMove*> moves,
                const std::optional<platform::Decimal>& lastPrice);

enum class PostingOutcome : std::uint8_t {
    Posted,
    LineNotWritten,     // the line could not be written (the layer's message was shown)
    Refused,            // the document is invoiced or closed, or the line was changed or removed meanwhile
    StockFailed,        // the stock record could not be read or written
    BuyBackFailed,      // the buy-back register could not be written
    TransactionFailed,  // the transaction could not begin or commit
};

struct PostingResult {
    PostingOutcome outcome = PostingOutcome::Posted;
    bool ok() const { return outcome == PostingOutcome::Posted; }
    // The user chose to end the program at the stop prompt.
    bool ended = false;
    // With messages held back (KnjizenjeZaloge::holdMessages): what the posting had to
    // say, for the caller to run once its transaction has ended (run() answers true when
    // the user chose to end the program at the stop prompt). Empty when there is nothing
    // to show.
    platform::DeferredMessages messages;
};

// A document's identity: sales type, warehouse, mark, kind, number.
struct DocumentId {
    QString vrstaProdaje;
    std::uint16_t enota = 0;
    QString oznakaDokumenta;
    std::uint16_t vrstaPrometa = 0;
    std::int32_t stevilka = 0;

    // The identity fields of a document or line record (any alias of DOKUMENT or DOKPROME).
    static DocumentId of(const platform::data::Record& r);
    void setInto(platform::data::Record& r) const;
    friend bool operator==(const DocumentId&, const DocumentId&) = default;
};

// The stored line of `line` (its document's identity and its line number) fetched into
// the buffer of `lines` (DOKPROME) by DOKPROME:ENOTASTEVILKAKLJUC; nothing reported.
platform::data::Status fetchStoredLine(platform::data::FileAccess& lines, const platform::data::Record& line);

struct CopyResult {
    int posted = 0;                  // lines added with their stock
    PostingResult last;              // the outcome of the line that stopped the loop, else Posted
    std::int64_t failedLine = 0;     // the source line number that stopped it
};

class KnjizenjeZaloge {
public:
    explicit KnjizenjeZaloge(platform::data::DataContext& data);
    ~KnjizenjeZaloge();
    KnjizenjeZaloge(const KnjizenjeZaloge&) = delete;
    KnjizenjeZaloge& operator=(const KnjizenjeZaloge&) = delete;

    // A posting inside the caller's transaction leaves its messages (failures, the
    // buy-back notice) in PostingResult::messages for the caller to show once that
    // transaction has ended, instead of showing them while it still holds the data.
    void holdMessages(bool hold) { holdMessages_ = hold; }

    // For a caller that adds the lines of one document one after another inside its own
    // transaction and leaves the header alone meanwhile (a document made whole, as a
    // transfer makes one): the header is read with the first line added to it in that
    // transaction, and the next lines are checked against it as read (invoiced, the
    // warehouse's closed period, which is read for each line as before) instead of
    // reading the header again. Not for the variants that book the buy-back register.
    void readHeaderOnce(bool once) { readHeaderOnce_ = once; }

    // The stock failures' messages name the product of the line (an order turned into a
    // receipt says which of its lines could not move stock).
    void nameProductInFailures(bool names) { namesProduct_ = names; }

    // Opens the files the posting uses (outside any transaction); false when one
    // cannot be opened (the layer said why). The posting opens them itself when needed.
    bool open();

    // Posts the line in the context's DOKPROME buffer: Add inserts it (over the record
    // reserved by priming, numbered, or with its own number for copies and terminal
    // readings), Change writes it over the stored line, Delete removes the current
    // line. Messages go through the message service after the transaction has ended.
    PostingResult post(PostingRequest request, PostingVariant variant, const PostingContext& context);

    // Deletes the document in the context's DOKUMENT buffer with its lines and serial
    // numbers, returning the stock of its goods lines as `variant` posted it and
    // removing its buy-back bookings; one transaction.
    PostingResult deleteDocument(PostingVariant variant, const PostingContext& context);

    // Adds the lines of document `from` to document `to` (which must exist), each line
    // with its stock in a transaction of its own (inside the caller's, when one is
    // open, so that the caller keeps all or nothing). Copy keeps the line numbers;
    // CancellingNote negates the quantities and numbers the lines 1, 2, 3 ... in the
    // source's order. A `lineDate` above 0 dates every new line (the new document's
    // date); 0 keeps the source lines' dates. Stops at the first line that fails.
    CopyResult copyLines(const DocumentId& from, const DocumentId& to, PostingVariant variant,
                         const PostingContext& context, platform::DayNumber lineDate = platform::kNoDate);

    // For tests: called at the stages of a posting, inside its transaction.
    enum class Stage : std::uint8_t { LineWritten, StockWritten };
    static void setStageHook(std::function<void(Stage)> hook);

private:
    struct Failure;
    struct Work;
    platform::data::DataContext& data_;
    bool opened_ = false;
    bool holdMessages_ = false;
    bool readHeaderOnce_ = false;
    bool namesProduct_ = false;
    // The header read for the lines of one document (readHeaderOnce) and the transaction
    // it was read in.
    struct ReadHeader;
    std::unique_ptr<ReadHeader> readHeader_;
    std::vector<platform::data::FileRelations*> openedRelations_;
    std::vector<platform::data::FileAccess*> openedFiles_;
};

}  // namespace stock
