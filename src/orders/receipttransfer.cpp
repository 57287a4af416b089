/*
 * Turns a stored order into a goods receipt inside one transaction and hands back the outcome as a
 * value, so that messages wait until the transaction is over. The free functions settle a line's
 * price, the receipt kind and the dates; Transfer carries a single run. Its run() checks the kind
 * and a new receipt's dates first, then opens the files and the posting, and lets inTransaction()
 * read the order, settle the header, add the lines and mark the order. The steps share the record
 * buffers of the open files and the members sign_, receipt_ and lineDate_, which must be set
 * before the first line is added.
 */
#include "platform/data/fileerrortext.h"
#include "platform/data/openedfiles.h"
#include "orders/receipttransfer.h"

#include "codelists/warehouses.h"
#include "orders/orderrules.h"
#include "orders/proposaltransfer.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "purchasing/receiptheaderform.h"
#include "purchasing/receiptrecords.h"
#include "shell/globals.h"
#include "shell/recordlookup.h"
#include "stock/documentwrite.h"
#include "stock/stockposting.h"
#include "stock/stockrules.h"

namespace orders {

using platform::DayNumber;
using platform::Decimal;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

TransferPrice transferPrice(PriceSource source, const TransferPrice& order,
                            const std::optional<delivery::StockFigures>& stock)
{
    // A product whose stock figures are not there keeps the order's price and discount, whatever
    // source was chosen.
    if (source == PriceSource::Order || !stock)
        return order;
    // The average is the stock's own rule (value / quantity while both are above 0, else
    // the last purchase price): the receipt posts stock at this price, and a stock in
    // deficit or without value would otherwise give it a price of 0 or below.
    const Decimal cost = source == PriceSource::Average
                             ? stock::averageCost(stock->zaloga, stock->vrednostZaloge, stock->zadnjaNabCena, 6)
                             : stock->zadnjaNabCena;
    // A zero cost would post the goods without value, so the order's terms return: at 12.50 with
    // discount 5 and a last price of 0, the line keeps 12.50 and 5.
    if (cost.isZero())
        return order;
    // The order's discount belongs to the order's price and is not carried over: 10.00 with
    // discount 5 and a last price of 8.00 gives 8.00 with discount 0.
    return {cost, Decimal()};
}

// The window asks this before it lets the user go on, and run() asks again, because the kind can
// change in between and the sign is needed for the posting.
ReceiptKindCheck checkReceiptKind(DataContext& data, const QString& vrstaProdaje, std::uint16_t kind)
{
    const auto found = shell::readAside(*data.file(u"SFVRPROM"), u"SFVRPROM:PRIMARYKEY", [&](Record& r) {
        r.setText(u"VRSTAPRODAJE", vrstaProdaje);
        r.setText(u"OZNAKADOKUMENTA", purchasing::receipts::kMark);
        r.setInteger(u"VRSTAPROMETA", kind);
    });
    // Kind 0 is refused even when a record with that number exists.
    if (kind == 0 || !found)
        return {receipttransfer::kNoKind, {}};
    const QString sign = found->text(u"PROMETNAZALOGO").trimmed();
    // The sign goes back with the refusal too; ok() looks at the refusal text alone.
    if (!purchasing::receiptKindAccepted(sign, kind))
        return {receipttransfer::kWrongKind, sign};
    return {{}, sign};
}

std::int32_t lastReceiptNumber(DataContext& data, const QString& vrstaProdaje, std::uint16_t enota, std::uint16_t kind)
{
    // Worked back from the proposal, so both follow one numbering rule: a proposed number of 18
    // means that 17 is the last one.
    return proposedDocumentNumber(data, vrstaProdaje, enota, purchasing::receipts::kMark, kind) - 1;
}

// The three tests do not exclude one another, so one date can bring several messages. Their order
// matters: the window shows them in turn, while run() reports the first.
std::vector<DateRefusal> newReceiptDateRefusals(DayNumber date, DayNumber deliveryDate, DayNumber today,
                                                DayNumber monthlyClosed, DayNumber warehouseClosedTo)
{
    namespace h = purchasing::receiptheader;
    std::vector<DateRefusal> out;
    // Both ends are allowed: with delivery on day 98 and today day 100, a receipt dated 98 to 100
    // passes, while 97 and 101 are refused. A missing delivery date is asked for by the window
    // beforehand.
    if (date <= 0 || date < deliveryDate || date > today || deliveryDate > today)
        out.push_back({purchasing::receipts::kWarningTitle, h::kDatesWrong});
    // The closing day itself belongs to the closed time: closed to day 100, a receipt of day 100
    // is refused and one of day 101 passes.
    if (date <= monthlyClosed)
        out.push_back({purchasing::receipts::kWarningTitle, h::kMonthly});
    if (codelists::inClosedPeriod(date, warehouseClosedTo))
        out.push_back({QString(), QStringLiteral("Promet do datuma ") +
                                      platform::Picture::parse(u"@d6.").format(qlonglong{warehouseClosedTo}) +
                                      QStringLiteral(" je zaključen ")});
    return out;
}

bool TransferResult::show(QWidget* window) const
{
    // Call this after the run has returned: a prompt waiting for an answer inside the transaction
    // would keep it open for as long as the user takes.
    return stock::showAfterWrite(postingMessages, title, text, icon, window);
}

namespace {

// One object serves one run. It keeps references to the caller's arguments, so it must not outlive
// the call, and its counters and held messages are not reset for a second run.
class Transfer {
public:
    Transfer(DataContext& data, const OrderCall& order, const ReceiptTransfer& choices,
             const TransferProgress& progress, QWidget* window)
        : data_(data), call_(order), choices_(choices), progress_(progress), window_(window)
    {
    }
    TransferResult run();

private:
    TransferResult refused(const QString& text, const QString& title = receipttransfer::kWarningTitle)
    {
        TransferResult r;
        r.outcome = TransferResult::Outcome::Refused;
        r.title = title;
        r.text = text;
        return r;
    }
    // An empty text is allowed and means that the reason has been told elsewhere, by the data
    // layer or in the posting's messages.
    TransferResult failed(const QString& text)
    {
        TransferResult r;
        r.outcome = TransferResult::Outcome::Failed;
        r.title = receipttransfer::kWarningTitle;
        r.text = text;
        return r;
    }
    std::vector<Record> orderLines();
    std::optional<TransferResult> addHeader(const Record& order);
    std::optional<TransferResult> readReceipt();
    std::optional<TransferResult> addLine(const Record& from, int position);
    TransferResult inTransaction();

    DataContext& data_;
    const OrderCall& call_;
    const ReceiptTransfer& choices_;
    const TransferProgress& progress_;
    QWidget* window_;
    // Set by run() from the kind's record before the transaction starts; the new header and the
    // posting of the lines both use it.
    QString sign_;
    // Filled by addHeader() or readReceipt(), whichever the mode calls for; addLine() puts it into
    // the key of the new line.
    stock::DocumentId receipt_;
    // The receipt's document date, copied to the added lines: the chosen date for a new receipt,
    // the stored one for an existing receipt.
    DayNumber lineDate_ = platform::kNoDate;
    platform::DeferredMessages held_;
    std::unique_ptr<stock::KnjizenjeZaloge> posting_;
    int added_ = 0;
};

std::vector<Record> Transfer::orderLines()
{
    // The lines are in memory before the first write, which gives the total for the progress and
    // keeps the loop independent of file positions. They are read through ADOKPROME, apart from
    // the DOKPROME buffer in which addLine() builds the new ones.
    return stock::documentLines(*data_.file(u"ADOKPROME"), u"ADOKPROME:ENOTASTEVILKAKLJUC",
                                delivery::stockDocument(call_.order));
}

std::optional<TransferResult> Transfer::addHeader(const Record& order)
{
    FileAccess& h = *data_.file(u"ADOKUMENT");
    Record& r = h.record();
    r.clear();
    purchasing::primeReceiptHeader(
        r, {order.text(u"VRSTAPRODAJE"), purchasing::receipts::kMark, choices_.kind, sign_, call_.order.enota});
    r.setInteger(u"STEVILKADOKUMENTA", 0);
    r.setInteger(u"DATUMDOKUMENTA", choices_.date);
    r.setInteger(u"REFERENT", choices_.referent);
    r.setInteger(u"PARTNER", order.integer(u"PARTNER"));
    r.setText(u"STATUSPARTNERJA", order.text(u"STATUSPARTNERJA"));
    // Cut to 20 characters: of a delivery note number with 25, the first 20 are stored.
    r.setText(u"STEVILKADOBAVNICE", choices_.deliveryNumber.left(20));
    r.setInteger(u"DATUMDOBAVNICE", choices_.deliveryDate);
    r.setText(u"PREVZEL", choices_.receivedBy.left(20));
    r.setText(u"LETONALOGA", QString::number(platform::yearOf(platform::today())));
    // The number and the record's identifier come from the data layer, inside this
    // transaction: another station's receipt of the number shown takes nothing from it.
    if (h.insert(Report::Quiet) != Status::Ok)
        return failed(receipttransfer::kHeaderFailed + platform::data::codeAndText(h.lastError()) +
                      receipttransfer::kNothingWritten);
    // Taken after the insert, because until then the number in the record is still 0.
    receipt_ = stock::DocumentId::of(r);
    lineDate_ = choices_.date;
    return std::nullopt;
}

std::optional<TransferResult> Transfer::readReceipt()
{
    FileAccess& h = *data_.file(u"ADOKUMENT");
    // The sales type and warehouse come from the order, so the chosen number is looked for in the
    // order's own warehouse.
    receipt_ = {call_.order.vrstaProdaje, call_.order.enota, purchasing::receipts::kMark, choices_.kind,
                choices_.receipt};
    h.record().clear();
    receipt_.setInto(h.record());
    const Status s = h.fetch(u"ADOKUMENT:ENOTASTEVILKAKLJUC", Report::Quiet);
    // The receipt was picked before this transaction began and may have been deleted since; that
    // is a refusal, not a failed write.
    if (s == Status::NotFound)
        return refused(receipttransfer::kReceiptGone);
    if (s != Status::Ok)
        return failed(receipttransfer::kHeaderFailed + platform::data::codeAndText(h.lastError()) +
                      receipttransfer::kNothingWritten);
    const Record& r = h.record();
    // Set before the closed period is tested, since the test is made on this date and not on
    // today's.
    lineDate_ = r.day(u"DATUMDOKUMENTA");
    if (r.text(u"STATUS").trimmed() == u"Z" ||
        codelists::inClosedPeriod(data_, call_.order.enota, lineDate_))
        return refused(receipttransfer::kClosed);
    return std::nullopt;
}

std::optional<TransferResult> Transfer::addLine(const Record& from, int position)
{
    const QString ean = from.text(u"EAN");
    // Of the product only its kind (goods or a service).
    std::vector<platform::data::Value> kind;
    const Status productRead =
        data_.file(u"ARTIKLI")->readFieldsAt(u"ARTIKLI:SIFRAKLJUC", {ean}, {u"VRSTAIZDELKA"}, kind, Report::Quiet);
    // When the product could not be read, both flags are false and the line is marked "B" below;
    // "S" needs a product that was read and whose kind is not "B".
    const bool product = productRead == Status::Ok;
    const bool goods = product && platform::data::valueText(kind.front()) == u"B";
    // A stock record that cannot be read is told; the order's price and discount are used.
    std::optional<delivery::StockFigures> stockFigures;
    // With the order as price source the stock record is not read here, so an unreadable one
    // cannot bring a message about a price nobody asked for.
    if (choices_.source != PriceSource::Order)
        stockFigures =
            readStockTelling(data_, call_.order.enota, ean,
                             receipttransfer::kStockReadFailed.arg(ean.leftJustified(13, u' ', true)), window_);
    const TransferPrice price =
        transferPrice(choices_.source, {from.decimal(u"NABAVNACENA"), from.decimal(u"POPUSTIRABATI")}, stockFigures);

    FileAccess& lines = *data_.file(u"DOKPROME");
    Record& l = lines.record();
    // Each line from a cleared record: nothing of the line before it stays.
    l.clear();
    receipt_.setInto(l);
    // The line number stays 0 here; the line's place in the receipt is settled when it is added.
    l.setInteger(u"POSTAVKADOKUMENTA", 0);
    l.setText(u"EAN", ean);
    // Values are copied as stored, without a detour through text that could round or reformat
    // them. Price and discount are left out because they depend on the source.
    for (const char16_t* f :
         {u"NAZIV", u"NAZIVEM", u"KOLICINA", u"PRODAJNACENABREZDDV", u"PRODAJNACENAZDDV", u"SIFRADDV", u"STOPNJADDV"})
        l.set(f, from.value(f));
    l.setDecimal(u"NABAVNACENA", price.price);
    l.setDecimal(u"POPUSTIRABATI", price.discount);
    l.setInteger(u"DATUMDOKUMENTA", lineDate_);
    l.setText(u"BLAGOALISTORITEV", product && !goods ? QStringLiteral("S") : QStringLiteral("B"));
    l.setInteger(u"URAZAPISA", platform::clockNow());

    stock::PostingContext context = stock::postingContextOf(receipt_, sign_, window_);
    // The posting does not read the product again: this transaction has read it.
    if (productRead == Status::Ok || productRead == Status::NotFound)
        context.goods = goods;
    const stock::PostingResult posted =
        posting_->post(stock::PostingRequest::Add, stock::PostingVariant::Receipt, context);
    // Collected before the outcome is tested, so messages of a successful posting reach the user
    // as well.
    held_.append(posted.messages);
    if (posted.ok())
        return std::nullopt;
    // The position counts the order's lines from 1, so the message names the line at which the run
    // stopped.
    if (posted.outcome == stock::PostingOutcome::LineNotWritten)
        return failed(receipttransfer::kLineFailed + QString::number(position) + receipttransfer::kLineFailedEnd +
                      platform::data::codeAndText(lines.lastError()) + receipttransfer::kNothingWritten);
    if (posted.outcome == stock::PostingOutcome::Refused)
        return refused(receipttransfer::kClosed);
    TransferResult r = failed({});  // the posting's own messages say why
    return r;
}

TransferResult Transfer::inTransaction()
{
    // The order as stored now: still there, still open.
    FileAccess& orders = *data_.file(u"DOKUMENT");
    orders.record().clear();
    call_.order.setInto(orders.record());
    const Status s = orders.fetch(u"DOK:ENOTASTEVILKAKLJUC", Report::Quiet);
    if (s == Status::NotFound)
        return refused(receipttransfer::kOrderGone);
    if (s != Status::Ok)
        return failed(receipttransfer::kMarkFailed + platform::data::codeAndText(orders.lastError()));
    if (orders.record().text(u"STATUS").trimmed() == u"Z")
        return refused(receipttransfer::kTransferred);
    // A copy, so that the header is filled from the order as just checked, whatever the DOKUMENT
    // buffer holds later.
    const Record order = orders.record();
    const std::vector<Record> from = orderLines();

    if (choices_.mode == TransferMode::NewReceipt) {
        if (auto r = addHeader(order))
            return *r;
    } else if (auto r = readReceipt()) {
        return *r;
    }

    const int total = int(from.size());
    for (int i = 0; i < total; ++i) {
        if (auto r = addLine(from[std::size_t(i)], i + 1))
            return *r;
        ++added_;
        if (progress_ && !progress_(i + 1, total)) {
            TransferResult r;
            r.outcome = TransferResult::Outcome::Cancelled;
            r.title = receipttransfer::kInfoTitle;
            r.text = receipttransfer::kCancelled + receipttransfer::kNothingWritten;
            r.icon = platform::MessageIcon::Information;
            return r;
        }
    }

    // The order, read in this transaction, marked.
    orders.record().clear();
    // The order is fetched again, since after the postings the buffer cannot be counted on to hold
    // it. Marking it in the same transaction as the lines keeps a second transfer from adding them
    // twice.
    call_.order.setInto(orders.record());
    if (orders.fetch(u"DOK:ENOTASTEVILKAKLJUC", Report::Quiet) != Status::Ok)
        return failed(receipttransfer::kMarkFailed + platform::data::codeAndText(orders.lastError()));
    orders.record().setText(u"STATUS", QStringLiteral("Z"));
    if (orders.update(platform::data::OnChanged::KeepBuffer, Report::Quiet) != Status::Ok)
        return failed(receipttransfer::kMarkFailed + platform::data::codeAndText(orders.lastError()));

    TransferResult r;
    r.outcome = TransferResult::Outcome::Transferred;
    r.receipt = receipt_.stevilka;
    r.lines = added_;
    r.title = receipttransfer::kInfoTitle;
    r.icon = platform::MessageIcon::Information;
    r.text = (choices_.mode == TransferMode::NewReceipt ? receipttransfer::kNewDone : receipttransfer::kExistingDone) +
             QString::number(receipt_.stevilka) + QStringLiteral(".");
    return r;
}

TransferResult Transfer::run()
{
    const ReceiptKindCheck kind = checkReceiptKind(data_, call_.order.vrstaProdaje, choices_.kind);
    if (!kind.ok())
        return refused(kind.refusal);
    sign_ = kind.sign;
    // These checks concern a new receipt; the date of an existing one is known once readReceipt()
    // has fetched it.
    if (choices_.mode == TransferMode::NewReceipt) {
        const auto refusals = newReceiptDateRefusals(choices_.date, choices_.deliveryDate, platform::today(),
                                                     shell::globals().DatumZakljuceneMesecneObdelave,
                                                     codelists::closedToDate(data_, call_.order.enota));
        if (!refusals.empty())
            return refused(refusals.front().text, refusals.front().title);
    }
    // The object lives until run() returns, so the files stay open for the whole transaction.
    platform::data::OpenedFiles files(
        data_, {u"DOKUMENT", u"ADOKUMENT", u"DOKPROME", u"ADOKPROME", u"ARTIKLI", u"ZALOGA", u"SFENOTE", u"SFVRPROM"});
    if (!files.ok())
        return failed({});  // the layer said why
    posting_ = std::make_unique<stock::KnjizenjeZaloge>(data_);
    // Must be set before the first posting: messages are then gathered for held_ instead of
    // stopping the open transaction with a prompt.
    posting_->holdMessages(true);
    posting_->readHeaderOnce(true);  // the header is written here, in the lines' transaction
    posting_->nameProductInFailures(true);
    if (!posting_->open())
        return failed({});

    TransferResult result;
    // The first function's answer decides whether the writes are kept. The second takes an error
    // of the transaction itself and replaces the result, even one that already said Transferred.
    stock::writeInOneTransaction(
        data_,
        [&] {
            result = inTransaction();
            return result.ok();
        },
        [&](const platform::data::FileError& error) {
            result = failed(receipttransfer::kHeaderFailed + platform::data::codeAndText(error) +
                            receipttransfer::kNothingWritten);
        });
    // Moved for every outcome, since after a failed posting these messages may be the sole
    // explanation.
    result.postingMessages = std::move(held_);
    if (!result.ok()) {
        result.receipt = 0;
        result.lines = 0;
    }
    return result;
}

}  // namespace

TransferResult transferOrderToReceipt(DataContext& data, const OrderCall& order, const ReceiptTransfer& choices,
                                      const TransferProgress& progress, QWidget* window)
{
    Transfer transfer(data, order, choices, progress, window);
    return transfer.run();
}

}  // namespace orders
