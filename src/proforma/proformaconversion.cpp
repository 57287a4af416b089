/*
 * Checks a pro-forma's lines against the stock and turns the pro-forma into a delivery note, a
 * supplier order or an advance invoice, each run being one transaction. The stock check and the
 * delivery note share checkLines, so the window's count and the run follow one rule;
 * NoteConversion then carries the kind's stock sign and the new note's identity from step to step.
 * The order and the advance invoice post no stock. In all three the new header is inserted first,
 * because its lines take the number the insert gives. Results come back as titles and texts for
 * the caller to show.
 */
#include "platform/data/fileerrortext.h"
#include "platform/data/openedfiles.h"
#include "proforma/proformaconversion.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include <QDir>
#include <QSaveFile>

#include "delivery/noterecords.h"
#include "delivery/noteselection.h"
#include "platform/core/dates.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "proforma/headerdates.h"
#include "shell/recordlookup.h"
#include "stock/documentwrite.h"
#include "stock/stockposting.h"

namespace proforma {

using platform::Decimal;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

namespace {

using stock::copyAllValues;

// checkLines hands out the stock from the first line to the last, so the order of this list
// decides which lines are covered; reading by the line key keeps it in line-number order.
std::vector<Record> proformaLines(DataContext& data, const DocumentId& id)
{
    return stock::documentLines(*data.file(u"ADOKPROME"), u"ADOKPROME:ENOTASTEVILKAKLJUC", delivery::stockDocument(id));
}

// The check over lines already read; the stock left per warehouse and product.
std::optional<StockCheck> checkLines(DataContext& data, std::vector<Record> lines, const ConversionProgress& progress)
{
    StockCheck check;
    // What is left after the covered lines so far. With a stock of 10 and lines of 6, 5 and 4, the
    // 6 leaves 4, the 5 is short and takes nothing, and the 4 is covered and leaves 0: covered
    // ends at 2 and short_ is true.
    std::map<std::pair<std::int64_t, QString>, Decimal> left;
    const int total = int(lines.size());
    for (int i = 0; i < total; ++i) {
        // Moves the record out of the list, so lines[i] must not be read after this.
        CheckedLine c{std::move(lines[std::size_t(i)])};
        const QString ean = c.line.text(u"EAN");
        const std::int64_t enota = c.line.integer(u"ENOTA");
        const auto product = shell::readAside(*data.file(u"ARTIKLI"), u"ARTIKLI:SIFRAKLJUC",
                                              [&ean](Record& p) { p.setText(u"EAN", ean); });
        if (product)
            c.name = productName(*product);
        const auto stock = shell::readAside(*data.file(u"ZALOGA"), u"ZALOGA:ENOTAKLJUC", [&](Record& s) {
            s.setInteger(u"ENOTA", enota);
            s.setText(u"EAN", ean);
        });
        // The full stock of the record, not what earlier lines left: two lines of one product show
        // the same figure here while their covered can differ.
        c.stock = stock ? stock->decimal(u"ZALOGA") : Decimal();
        c.carried = isCarried(c.line);
        // A line whose product is not found counts as a service, so it is covered whatever the
        // stock says.
        c.service = !product || product->text(u"VRSTAIZDELKA") != u"B";
        const Decimal quantity = c.line.decimal(u"KOLICINA");
        // A carried line keeps covered false, changes neither the count nor short_, and uses up no
        // stock for the lines after it.
        if (!c.carried) {
            if (c.service || quantity <= Decimal()) {
                c.covered = true;
            } else {
                // try_emplace stores the stock just for the first line of a warehouse and product;
                // later lines get the entry already reduced, so the stock read again above does
                // not reset it.
                auto it = left.try_emplace({enota, ean}, c.stock).first;
                c.covered = quantity <= it->second;
                if (c.covered)
                    it->second = it->second - quantity;
            }
            if (c.covered)
                ++check.covered;
            else
                check.short_ = true;
        }
        check.lines.push_back(std::move(c));
        // Called once the line is stored, so done runs from 1 to total. An empty function cannot
        // cancel; a cancel drops the lines checked so far.
        if (progress && !progress(i + 1, total))
            return std::nullopt;
    }
    return check;
}

}  // namespace

QString CheckedLine::warning() const
{
    // covered is false on a carried line too, so carried has to be asked as well or such a line
    // would be shown as short.
    return carried || covered ? QString() : conversion::kShortWarning;
}

StockCheck::Case StockCheck::windowCase() const
{
    // Has to come before short_: a pro-forma without lines, or with all of them carried, has
    // nothing short and would otherwise be reported as AllCovered.
    if (covered == 0)
        return Case::NoneCovered;
    return short_ ? Case::SomeShort : Case::AllCovered;
}

std::optional<StockCheck> checkStock(DataContext& data, const DocumentId& id, const ConversionProgress& progress)
{
    platform::data::OpenedFiles files(data, {u"ADOKPROME", u"ARTIKLI", u"ZALOGA"});
    // Files that do not open give an empty check, which windowCase turns into NoneCovered; nullopt
    // is kept for a cancelled pass.
    if (!files.ok())
        return StockCheck{};
    return checkLines(data, proformaLines(data, id), progress);
}

NoteKindCheck checkNoteKind(DataContext& data, const QString& vrstaProdaje, std::uint16_t kind)
{
    const auto found = shell::readAside(*data.file(u"SFVRPROM"), u"SFVRPROM:PRIMARYKEY", [&](Record& r) {
        r.setText(u"VRSTAPRODAJE", vrstaProdaje);
        r.setText(u"OZNAKADOKUMENTA", conversion::kNoteMark);
        r.setInteger(u"VRSTAPROMETA", kind);
    });
    const QString sign = found ? found->text(u"PROMETNAZALOGO").trimmed() : QString();
    // A kind without a record is refused like one whose sign is not accepted. The sign goes back
    // in both cases; NoteConversion writes it into the note's lines and hands it to the posting.
    if (!found || !delivery::issueKindAccepted(sign, kind))
        return {delivery::NoteSelection::kWrongKindText, sign};
    return {{}, sign};
}

bool ConversionResult::show(QWidget* window) const
{
    return stock::showAfterWrite(postingMessages, title, text, icon, window);
}

namespace {

// One run of a pro-forma into a delivery note. run sets sign_ and addHeader sets note_; copyLine
// needs both, so the steps must keep that order. An object serves a single run, since copied_ is
// not reset. The steps return nullopt to go on and a filled result to stop.
class NoteConversion {
public:
    NoteConversion(DataContext& data, const DocumentId& proforma, std::uint16_t kind,
                   const ConversionProgress& progress, QWidget* window)
        : data_(data), proforma_(proforma), kind_(kind), progress_(progress), window_(window)
    {
    }
    ConversionResult run();

private:
    ConversionResult result(ConversionResult::Outcome outcome, const QString& text,
                            const QString& title = conversion::kWarningTitle)
    {
        ConversionResult r;
        r.outcome = outcome;
        r.title = title;
        r.text = text;
        return r;
    }
    std::optional<ConversionResult> addHeader(const Record& proforma);
    std::optional<ConversionResult> copyLine(const CheckedLine& from);
    std::optional<ConversionResult> markLine(const Record& from);
    ConversionResult inTransaction();

    DataContext& data_;
    // Held by reference, like the progress function, so the caller's objects must outlive the run;
    // proformaIntoNote keeps the whole run within its own call.
    const DocumentId& proforma_;
    const std::uint16_t kind_;
    const ConversionProgress& progress_;
    QWidget* window_;
    QString sign_;
    stock::DocumentId note_;
    platform::DeferredMessages held_;
    std::unique_ptr<stock::KnjizenjeZaloge> posting_;
    int copied_ = 0;
};

std::optional<ConversionResult> NoteConversion::addHeader(const Record& proforma)
{
    FileAccess& h = *data_.file(u"ADOKUMENT");
    Record& r = h.record();
    const platform::DayNumber today = platform::today();
    // The whole pro-forma header is copied first and the differing fields are set after it. A
    // field not named below therefore goes to the note unchanged, and one set before the copy
    // would be lost.
    copyAllValues(r, proforma);
    r.setText(u"OZNAKADOKUMENTA", conversion::kNoteMark);
    r.setInteger(u"VRSTAPROMETA", kind_);
    r.setInteger(u"STEVILKADOKUMENTA", 0);  // number and DOK:ID come from the data layer
    r.setInteger(u"ID", 0);
    r.setInteger(u"DATUMDOKUMENTA", today);
    r.setText(u"STEVILKADOBAVNICE", QString());
    r.setInteger(u"DATUMDOBAVNICE", 0);
    r.setText(u"STEVILKAPREJETEGARACUNA", QString());
    r.setInteger(u"DATUMPREJETEGARACUNA", 0);
    r.setInteger(u"DATUMVALUTEPREJETEGARACUNA", 0);
    r.setInteger(u"DATUMSTORITVE", today);
    r.setText(u"PREVZEL", conversion::kNotePrevzel);
    r.setText(u"STATUS", QStringLiteral(" "));
    r.setInteger(u"PRENOSNARACUN", 0);
    // The pro-forma's prepayment (amount, date) means something else on a note: its
    // exchange rate and the number its invoice is printed with. A new note has 0.
    r.setDecimal(u"TECAJVALUTE", Decimal());
    r.setInteger(u"STEVILKADN", 0);
    if (h.insert(Report::Quiet) != Status::Ok)
        return result(
            ConversionResult::Outcome::Failed,
            conversion::kHeaderFailed + platform::data::codeAndText(h.lastError()) + conversion::kNothingWritten);
    // Read from the buffer after the insert, since the number was 0 until then. The lines, the
    // posting and the final message all use this identity.
    note_ = stock::DocumentId::of(r);
    return std::nullopt;
}

// Fills the note's line and has it posted. No insert stands here: the filled buffer goes in
// through post(Add), which answers LineNotWritten when the line itself failed.
std::optional<ConversionResult> NoteConversion::copyLine(const CheckedLine& from)
{
    const QString ean = from.line.text(u"EAN");
    FileAccess& lines = *data_.file(u"DOKPROME");
    Record& l = lines.record();
    copyAllValues(l, from.line);
    // Replaces the pro-forma's identity that copyAllValues brought along; without this the line
    // would still belong to the pro-forma.
    note_.setInto(l);
    l.setInteger(u"POSTAVKADOKUMENTA", 0);  // the next free number of the note
    l.setInteger(u"STATUSRAZKNJ", 1);
    l.setInteger(u"DATUMDOKUMENTA", platform::today());
    l.setText(u"PROMETNAZALOGO", sign_);
    l.setInteger(u"PRENOSNADRUGDOKUMENT", 0);
    // The cost as the posting takes it (the average of the moment, 4 places; without
    // stock the last purchase price), also with 2 places for the costs.
    const auto stock = shell::readAside(*data_.file(u"ZALOGA"), u"ZALOGA:ENOTAKLJUC", [&](Record& s) {
        s.setInteger(u"ENOTA", from.line.integer(u"ENOTA"));
        s.setText(u"EAN", ean);
    });
    // The 2-place cost below is rounded from this 4-place value, not from the average itself:
    // 12.34567 gives 12.3457 and then 12.35. Without a stock record both are 0.
    const Decimal cost = stock ? delivery::averageCost(delivery::StockFigures::of(*stock)).rounded(4) : Decimal();
    l.setDecimal(u"NABAVNACENA", cost);
    l.setDecimal(u"NABCENASTROSKI", cost.rounded(2));

    const stock::PostingContext context = stock::postingContextOf(note_, sign_, window_);
    const stock::PostingResult posted =
        posting_->post(stock::PostingRequest::Add, stock::PostingVariant::ProformaNote, context);
    // Taken over before the outcome is looked at, so that the messages of a failed posting reach
    // the caller too.
    held_.append(posted.messages);
    if (posted.ok())
        return std::nullopt;
    if (posted.outcome == stock::PostingOutcome::LineNotWritten)
        return result(ConversionResult::Outcome::Failed,
                      conversion::kLineFailed + ean.leftJustified(13) + conversion::kLineFailedEnd +
                          platform::data::codeAndText(lines.lastError()) + conversion::kNothingWritten);
    return result(ConversionResult::Outcome::Failed, {});  // the posting's own messages say why
}

// Marks the pro-forma's line as carried, so that a later check leaves it out. It follows copyLine
// in the same transaction, so a failure here also undoes the copied line.
std::optional<ConversionResult> NoteConversion::markLine(const Record& from)
{
    FileAccess& lines = *data_.file(u"ADOKPROME");
    const QString ean = from.text(u"EAN");
    const auto fail = [&] {
        return result(ConversionResult::Outcome::Failed,
                      conversion::kMarkFailed + ean.leftJustified(13) + conversion::kMarkFailedEnd +
                          platform::data::codeAndText(lines.lastError()) + conversion::kNothingWritten);
    };
    // The line is read again by its full key, document identity plus line number: `from` is a copy
    // made during the check, and the update needs the record itself in the file's buffer.
    lines.record().clear();
    proforma_.setInto(lines.record());
    lines.record().setInteger(u"POSTAVKADOKUMENTA", from.integer(u"POSTAVKADOKUMENTA"));
    if (lines.fetch(u"ADOKPROME:ENOTASTEVILKAKLJUC", Report::Quiet) != Status::Ok)
        return fail();
    lines.record().setInteger(u"PRENOSNADRUGDOKUMENT", 1);
    if (lines.update(platform::data::OnChanged::KeepBuffer, Report::Quiet) != Status::Ok)
        return fail();
    return std::nullopt;
}

// The body of the transaction. run passes ok() on as the answer whether to keep the writes, so any
// outcome other than Made undoes the header, the lines, the postings and the marks together.
ConversionResult NoteConversion::inTransaction()
{
    FileAccess& headers = *data_.file(u"DOKUMENT");
    headers.record().clear();
    proforma_.setInto(headers.record());
    const Status s = headers.fetch(u"DOK:ENOTASTEVILKAKLJUC", Report::Quiet);
    // Another station can delete the pro-forma between the window's check and this read; that is a
    // refusal, not a read failure.
    if (s == Status::NotFound)
        return result(ConversionResult::Outcome::Refused, conversion::kProformaGone);
    if (s != Status::Ok)
        return result(
            ConversionResult::Outcome::Failed,
            conversion::kHeaderFailed + platform::data::codeAndText(headers.lastError()) + conversion::kNothingWritten);
    const Record proforma = headers.record();

    // The lines as stored now: the check again, inside the transaction, so that a line
    // another station carried meanwhile is not carried twice.
    const std::optional<StockCheck> check = checkLines(data_, proformaLines(data_, proforma_), {});
    // Stops before addHeader, so that no note without lines is made.
    if (!check || check->covered == 0)
        return result(ConversionResult::Outcome::Nothing, conversion::kNothingCopied, conversion::kInfoTitle);

    if (auto r = addHeader(proforma))
        return *r;
    const int total = int(check->lines.size());
    // Progress counts the lines left out too: with 5 lines of which 3 are covered it runs to 5 of
    // 5, while copied_ ends at 3.
    for (int i = 0; i < total; ++i) {
        const CheckedLine& c = check->lines[std::size_t(i)];
        if (c.covered) {
            if (auto r = copyLine(c))
                return *r;
            if (auto r = markLine(c.line))
                return *r;
            ++copied_;
        }
        // The call after the last line can still cancel, and then the whole note is undone as
        // well.
        if (progress_ && !progress_(i + 1, total)) {
            ConversionResult r = result(ConversionResult::Outcome::Cancelled,
                                        conversion::kCancelled + conversion::kNothingWritten, conversion::kInfoTitle);
            r.icon = platform::MessageIcon::Information;
            return r;
        }
    }
    ConversionResult r = result(ConversionResult::Outcome::Made,
                                conversion::kNoteMade + QString::number(note_.stevilka) + conversion::kNoteMadeEnd,
                                conversion::kInfoTitle);
    r.icon = platform::MessageIcon::Information;
    r.number = note_.stevilka;
    r.lines = copied_;
    return r;
}

ConversionResult NoteConversion::run()
{
    // Asked before the conversion's files and transaction are opened, so a wrong kind ends the run
    // with nothing to undo.
    const NoteKindCheck kind = checkNoteKind(data_, proforma_.vrstaProdaje, kind_);
    if (!kind.ok())
        return result(ConversionResult::Outcome::Refused, kind.refusal, delivery::NoteSelection::kWrongKindTitle);
    sign_ = kind.sign;
    platform::data::OpenedFiles files(
        data_, {u"DOKUMENT", u"ADOKUMENT", u"DOKPROME", u"ADOKPROME", u"ARTIKLI", u"ZALOGA", u"SFENOTE", u"SFVRPROM"});
    if (!files.ok())
        return result(ConversionResult::Outcome::Failed, {});  // the layer said why
    posting_ = std::make_unique<stock::KnjizenjeZaloge>(data_);
    // A message box during the transaction would keep it open until the user answers, so the
    // messages are held and ConversionResult::show brings them up afterwards.
    posting_->holdMessages(true);
    if (!posting_->open())
        return result(ConversionResult::Outcome::Failed, {});

    ConversionResult r;
    // The first function does the work and says whether to keep it. The second receives a file
    // error from the transaction and replaces whatever r held, since a note that did not stay must
    // not be reported as made.
    stock::writeInOneTransaction(
        data_,
        [&] {
            r = inTransaction();
            return r.ok();
        },
        [&](const platform::data::FileError& error) {
            r = result(ConversionResult::Outcome::Failed,
                       conversion::kHeaderFailed + platform::data::codeAndText(error) + conversion::kNothingWritten);
        });
    // Moved in once r has its final value; both functions above assign r as a whole, which would
    // drop messages put there earlier.
    r.postingMessages = std::move(held_);
    if (!r.ok()) {
        r.number = 0;
        r.lines = 0;
    }
    return r;
}

}  // namespace

ConversionResult proformaIntoNote(DataContext& data, const DocumentId& proforma, std::uint16_t kind,
                                  const ConversionProgress& progress, QWidget* window)
{
    NoteConversion conversion(data, proforma, kind, progress, window);
    return conversion.run();
}

// --- into a supplier order ------------------------------------------------------------------

std::pair<QString, QString> orderRemarks(const QString& remarks, const QString& place)
{
    const QString delivery = orderconversion::kDeliveryPlace + platform::trimmedRight(place);
    // Remarks of blanks alone count as none, and the place then moves up to the first line. Each
    // text is cut at 140 characters and the rest is dropped, not continued on the next line:
    // remarks of 150 lose their last 10.
    if (remarks.trimmed().isEmpty())
        return {delivery.left(140), QString()};
    return {remarks.left(140), delivery.left(140)};
}

QString prnarLine(const Record& line)
{
    // Leading blanks stay, so padding in front of a formatted number is kept inside the quotes.
    const auto field = [](const QString& text) {
        return QLatin1Char('"') + platform::trimmedRight(text) + QLatin1Char('"');
    };
    // Falls back to plain digits when the formatted text is wider than `places` or holds a '#': a
    // VRSTAPROMETA of 41 fits its 2 places, while 123 does not and is written as 123.
    const auto wide = [&line](const char16_t* name, const char16_t* picture, int places) {
        const QString s = platform::Picture::parse(picture).format(qlonglong{line.integer(name)});
        // A value wider than its picture is written whole.
        return s.trimmed().size() > places || s.contains(u'#') ? QString::number(line.integer(name)) : s;
    };
    QStringList fields{field(line.text(u"VRSTAPRODAJE").left(1)),
                       field(line.text(u"OZNAKADOKUMENTA").left(1)),
                       field(wide(u"VRSTAPROMETA", u"@n2", 2)),
                       field(wide(u"STEVILKADOKUMENTA", u"@n_8", 8)),
                       field(wide(u"ENOTA", u"@n6", 6)),
                       field(wide(u"POSTAVKADOKUMENTA", u"@n_6", 6)),
                       field(line.text(u"EAN"))};
    return fields.join(QLatin1Char(','));
}

namespace {

OrderResult orderFailed(const QString& text)
{
    OrderResult r;
    r.outcome = OrderResult::Outcome::Failed;
    r.title = orderconversion::kWarningTitle;
    r.text = text;
    return r;
}

}  // namespace

OrderResult proformaIntoOrder(DataContext& data, const DocumentId& proforma,
                              const std::vector<std::int64_t>& markedLines, const OrderChoices& choices,
                              const QString& folder, const ConversionProgress& progress)
{
    // The lines in the pro-forma's line order, whatever order the list showed them in.
    std::vector<std::int64_t> marked = markedLines;
    std::sort(marked.begin(), marked.end());
    // unique drops just neighbouring repeats, so the sort has to come first: marks 5, 2, 5 become
    // 2, 5 and no line is ordered twice.
    marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
    if (marked.empty()) {
        OrderResult r;
        r.outcome = OrderResult::Outcome::Refused;
        return r;
    }
    platform::data::OpenedFiles files(data, {u"ADOKUMENT", u"DOKPROME", u"ADOKPROME", u"SFVRPROM", u"SFPARTN"});
    if (!files.ok())
        return orderFailed({});
    const auto kind = shell::readAside(*data.file(u"SFVRPROM"), u"SFVRPROM:PRIMARYKEY", [&](Record& r) {
        r.setText(u"VRSTAPRODAJE", choices.vrstaProdaje);
        r.setText(u"OZNAKADOKUMENTA", orderconversion::kMark);
        r.setInteger(u"VRSTAPROMETA", orderconversion::kKind);
    });
    // Written into each order line below. A kind without a record leaves it empty and does not
    // stop the order.
    const QString sign = kind ? kind->text(u"PROMETNAZALOGO") : QString();

    OrderResult result;
    QStringList fileLines;
    {
        // The enclosing block ends the transaction before PRNAR.TXT is written, so a failing
        // folder can neither hold records nor undo the order.
        DataContext::Transaction tx(data);
        if (!tx.ok())
            return orderFailed(orderconversion::kErrorMark + platform::data::codeAndText(tx.error()) +
                               orderconversion::kHeaderFailed + orderconversion::kNothingWritten);
        FileAccess& h = *data.file(u"ADOKUMENT");
        Record& r = h.record();
        const platform::DayNumber today = platform::today();
        // Unlike in the other two conversions the header starts empty: its values come from the
        // choices, the supplier's record and the clock, none from the pro-forma's header.
        r.clear();
        r.setText(u"VRSTAPRODAJE", choices.vrstaProdaje.left(1));
        r.setText(u"OZNAKADOKUMENTA", orderconversion::kMark);
        r.setInteger(u"VRSTAPROMETA", orderconversion::kKind);
        r.setInteger(u"ENOTA", choices.enota);
        r.setInteger(u"STEVILKADOKUMENTA", 0);  // number and DOK:ID from the data layer
        r.setInteger(u"DATUMDOKUMENTA", today);
        r.setInteger(u"URADOKUMENTA", platform::clockNow());
        r.setInteger(u"REFERENT", choices.referent);
        r.setInteger(u"PARTNER", choices.supplier);
        // The supplier's VAT status, as every order header holds it.
        const auto partner = shell::readAside(*data.file(u"SFPARTN"), u"SFPARTN:SIFRAKLJUC",
                                              [&](Record& p) { p.setInteger(u"SIFRA", choices.supplier); });
        r.setText(u"STATUSPARTNERJA", partner ? partner->text(u"DDV") : QStringLiteral("D"));
        r.setText(u"NACINDODELJEVANJASTEVILK", choices.stevilcenje.left(1));
        r.setText(u"OZNAKAPOSLOVNIPROSTOR", choices.prostor.left(10));
        r.setText(u"OZNAKANAPRAVE", choices.naprava.left(10));
        r.setInteger(u"DATUMDOBAVNICE", choices.deliveryDate);
        r.setText(u"LETONALOGA", QString::number(platform::yearOf(today)));
        r.setInteger(u"URAZAPISA", platform::clockNow());
        const auto [first, second] = orderRemarks(choices.remarks, choices.place);
        r.setText(u"OPOMBEDOKUMENTA1", first);
        r.setText(u"OPOMBEDOKUMENTA2", second);
        if (h.insert(Report::Quiet) != Status::Ok) {
            tx.rollback();
            return orderFailed(orderconversion::kErrorMark + platform::data::codeAndText(h.lastError()) +
                               orderconversion::kHeaderFailed + orderconversion::kNothingWritten);
        }
        // Taken after the insert, which gave the number; each copied line gets its identity from
        // here.
        const stock::DocumentId order = stock::DocumentId::of(r);

        FileAccess& from = *data.file(u"ADOKPROME");
        FileAccess& to = *data.file(u"DOKPROME");
        int position = 0;
        const int total = int(marked.size());
        for (int i = 0; i < total; ++i) {
            from.record().clear();
            proforma.setInto(from.record());
            from.record().setInteger(u"POSTAVKADOKUMENTA", marked[std::size_t(i)]);
            const Status s = from.fetch(u"ADOKPROME:ENOTASTEVILKAKLJUC", Report::Quiet);
            if (s == Status::NotFound)
                continue;  // removed meanwhile: nothing to order
            if (s != Status::Ok) {
                tx.rollback();
                return orderFailed(orderconversion::kErrorMark + platform::data::codeAndText(from.lastError()) +
                                   orderconversion::kLineFailed + orderconversion::kNothingWritten);
            }
            const Record source = from.record();
            Record& l = to.record();
            copyAllValues(l, source);
            order.setInto(l);
            l.setInteger(u"POSTAVKADOKUMENTA", ++position);
            l.setInteger(u"PRENOSNADRUGDOKUMENT", 0);
            l.setText(u"PROMETNAZALOGO", sign);
            if (to.add() != Status::Ok) {
                tx.rollback();
                return orderFailed(orderconversion::kErrorMark + platform::data::codeAndText(to.lastError()) +
                                   orderconversion::kLineFailed + source.text(u"EAN").leftJustified(13) +
                                   QStringLiteral(" - ") + platform::trimmedRight(source.text(u"NAZIV")) +
                                   orderconversion::kNothingWritten);
            }
            // Built from the pro-forma's line, so the file names the pro-forma's number and line
            // position, not the order's. The texts are only collected here; an order that is
            // rolled back leaves no file.
            fileLines.push_back(prnarLine(source));
            // A cancel answers Refused with empty texts. A line skipped above makes no call, so
            // done can jump by more than 1.
            if (progress && !progress(i + 1, total)) {
                tx.rollback();
                OrderResult c;
                c.outcome = OrderResult::Outcome::Refused;
                return c;
            }
        }
        if (!tx.commit())
            return orderFailed(orderconversion::kErrorMark + platform::data::codeAndText(tx.error()) +
                               orderconversion::kHeaderFailed + orderconversion::kNothingWritten);
        // From here the order counts as made: a file that cannot be written changes the title and
        // the text, but not the outcome.
        result.outcome = OrderResult::Outcome::Made;
        result.number = order.stevilka;
        result.lines = position;
    }

    // The file under a temporary name, put in place when complete.
    QSaveFile file(QDir(folder).filePath(orderconversion::kFileName));
    QByteArray bytes;
    for (const QString& line : fileLines)
        bytes += platform::toCp1250(line) + QByteArrayLiteral("\r\n");
    // Each part runs only if the one before it succeeded. A short write stops before commit, and
    // without commit QSaveFile leaves the last PRNAR.TXT as it was.
    result.fileWritten = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (result.fileWritten) {
        result.title = orderconversion::kDoneTitle;
        result.text = orderconversion::kDone;
        result.icon = platform::MessageIcon::Information;
    } else {
        result.title = orderconversion::kWarningTitle;
        result.text = orderconversion::kFileFailed + file.errorString() + orderconversion::kFileFailedEnd;
    }
    return result;
}

// --- into an advance invoice -------------------------------------------------------------------

std::pair<QString, QString> advanceRefusal(const AdvanceChoices& c, platform::DayNumber today,
                                           platform::DayNumber closing)
{
    namespace a = advanceconversion;
    // A missing date has to be caught here, because documentDateRefusal accepts 0.
    if (c.date <= 0)
        return {a::kWarningTitle, a::kAdvanceDateMissing};
    // With today 120 and the closing on 100, day 100 is refused as closed, 101 to 120 pass, and
    // 121 is refused as a future date.
    if (QString refusal = documentDateRefusal(c.date, today, closing, true); !refusal.isEmpty())
        return {a::kWarningTitle, refusal};
    if (c.amount <= Decimal())
        return {a::kWarningTitle, a::kAmountMissing};
    if (c.paymentDate <= 0)
        return {a::kWarningTitle, a::kDateMissing};
    // The payment date is held against today but not against the closing, so a payment from a
    // closed month is accepted.
    if (QString refusal = prepaymentDateRefusal(c.paymentDate, today); !refusal.isEmpty())
        return {a::kWarningTitle, refusal};
    return {};
}

// Copies the header and all lines, carried ones included, and marks the pro-forma's lines. The
// choices are taken as handed in, so the caller has to ask advanceRefusal first.
AdvanceResult proformaIntoAdvance(DataContext& data, const DocumentId& proforma, const AdvanceChoices& choices)
{
    namespace a = advanceconversion;
    const QString number = QString::number(proforma.stevilkaDokumenta);
    std::int32_t reached = 0;  // the advance invoice's number once its header went in
    // Captures reached by reference, so the sentence shows the state at the failure: for pro-forma
    // 12 it names 0 before the header is in and, say, 7 after it.
    const auto interrupted = [&](const QString& text) {
        AdvanceResult r;
        r.title = a::kWarningTitle;
        r.text = text;
        r.interrupted = a::kDone1 + number + a::kDone2 + QString::number(reached) + a::kInterrupted3;
        return r;
    };
    platform::data::OpenedFiles files(data, {u"DOKUMENT", u"ADOKUMENT", u"DOKPROME", u"ADOKPROME"});
    if (!files.ok()) {
        // With no text of its own to show, the failure uses the interrupted sentence as its main
        // text; emptying interrupted keeps it from being shown twice.
        AdvanceResult r = interrupted({});
        r.text = std::exchange(r.interrupted, QString());
        return r;
    }
    AdvanceResult result;
    DataContext::Transaction tx(data);
    if (!tx.ok())
        return interrupted(a::kHeaderFailed + platform::data::codeAndText(tx.error()));
    FileAccess& headers = *data.file(u"DOKUMENT");
    headers.record().clear();
    proforma.setInto(headers.record());
    if (headers.fetch(u"DOK:ENOTASTEVILKAKLJUC", Report::Quiet) != Status::Ok) {
        tx.rollback();
        return interrupted(a::kReadFailed + platform::data::codeAndText(headers.lastError()) +
                           QStringLiteral(" Predračun: ") + number);
    }
    const Record pro = headers.record();
    FileAccess& h = *data.file(u"ADOKUMENT");
    Record& r = h.record();
    copyAllValues(r, pro);
    r.setText(u"OZNAKADOKUMENTA", kMark);
    r.setInteger(u"VRSTAPROMETA", choices.kind);
    r.setInteger(u"STEVILKADOKUMENTA", 0);  // number and DOK:ID from the data layer
    r.setInteger(u"ID", 0);
    r.setText(u"STEVILKADOBAVNICE", QString());
    r.setInteger(u"DATUMDOBAVNICE", 0);
    // The pro-forma's number goes in here and into STEVILKAGCU, and its date into
    // DATUMPREJETEGARACUNA, which ties the advance invoice to its source.
    r.setText(u"STEVILKAPREJETEGARACUNA", number);
    r.setInteger(u"DATUMPREJETEGARACUNA", pro.integer(u"DATUMDOKUMENTA"));
    r.setInteger(u"DATUMVALUTEPREJETEGARACUNA", 0);
    r.setInteger(u"DATUMSTORITVE", platform::today());
    r.setText(u"PREVZEL", a::kPrevzel);
    r.setText(u"STATUS", QStringLiteral(" "));
    r.setInteger(u"PRENOSNARACUN", 1);
    r.setInteger(u"DATUMDOKUMENTA", choices.date);
    r.setInteger(u"URADOKUMENTA", platform::clockNow());
    // The prepayment's amount and date are kept in these two fields, whatever their names say; the
    // values copied from the pro-forma give way to the ones just chosen.
    r.setDecimal(u"TECAJVALUTE", choices.amount);
    r.setInteger(u"STEVILKADN", choices.paymentDate);
    r.setText(u"STEVILKAGCU", number);
    if (h.insert(Report::Quiet) != Status::Ok) {
        const QString text = a::kHeaderFailed + platform::data::codeAndText(h.lastError());
        tx.rollback();
        return interrupted(text);
    }
    const stock::DocumentId advance = stock::DocumentId::of(r);
    reached = advance.stevilka;

    FileAccess& to = *data.file(u"ADOKPROME");
    FileAccess& from = *data.file(u"DOKPROME");
    // All lines are read before the first is written: the loop below clears `from`, fetches by key
    // and updates through it, which would disturb a range still being read.
    std::vector<Record> lines;
    from.record().clear();
    proforma.setInto(from.record());
    if (from.setRange(u"DOKPROME:ENOTASTEVILKAKLJUC", 5) == Status::Ok)
        while (from.next(Report::Quiet) == Status::Ok)
            lines.push_back(from.record());
    int position = 0;
    for (const Record& line : lines) {
        const QString ean = line.text(u"EAN");
        Record& l = to.record();
        copyAllValues(l, line);
        // The sales type and warehouse stay as copied from the line; the kind and number come from
        // the header just inserted.
        l.setText(u"OZNAKADOKUMENTA", kMark);
        l.setInteger(u"VRSTAPROMETA", advance.vrstaPrometa);
        l.setInteger(u"STEVILKADOKUMENTA", advance.stevilka);
        l.setInteger(u"POSTAVKADOKUMENTA", ++position);
        l.setInteger(u"DATUMDOKUMENTA", choices.date);
        if (to.add() != Status::Ok) {
            const QString text = QStringLiteral(" Izdelek ") + ean.leftJustified(13) +
                                 platform::trimmedRight(line.text(u"NAZIV")) + a::kLineFailedEnd +
                                 platform::data::codeAndText(to.lastError()) + conversion::kNothingWritten;
            tx.rollback();
            return interrupted(text);
        }
        // The buffer no longer holds this line after the range was read to its end, so it is
        // fetched again by key before the update.
        from.record().clear();
        proforma.setInto(from.record());
        from.record().setInteger(u"POSTAVKADOKUMENTA", line.integer(u"POSTAVKADOKUMENTA"));
        Status s = from.fetch(u"DOKPROME:ENOTASTEVILKAKLJUC", Report::Quiet);
        if (s == Status::Ok) {
            from.record().setInteger(u"PRENOSNADRUGDOKUMENT", 1);
            s = from.update(platform::data::OnChanged::KeepBuffer, Report::Quiet);
        }
        // Catches a failed fetch and a failed update alike, since s holds whichever came last;
        // either one undoes the header and the lines copied so far.
        if (s != Status::Ok) {
            const QString text = conversion::kMarkFailed + ean.leftJustified(13) + a::kMarkFailedEnd +
                                 platform::data::codeAndText(from.lastError()) + conversion::kNothingWritten;
            tx.rollback();
            return interrupted(text);
        }
    }
    if (!tx.commit())
        return interrupted(a::kHeaderFailed + platform::data::codeAndText(tx.error()));
    // Filled in after the commit, so that ok and the number never stand for an invoice that was
    // not stored.
    result.ok = true;
    result.number = advance.stevilka;
    result.lines = position;
    result.title = a::kInfoTitle;
    result.icon = platform::MessageIcon::Information;
    result.text = a::kDone1 + number + a::kDone2 + QString::number(advance.stevilka) + a::kDone3;
    return result;
}

}  // namespace proforma
