/*
 * Reads one purchasing receipt with its related master data and prints it as a goods-received
 * note, a buy-out document or product labels. The report builders at the end return a
 * ReportProcedure whose print closure carries its own copy of the call. When a pass runs,
 * withReceipt reads everything into a ReceiptPrintData and hands it to the print function. For the
 * two documents, a layout is built once over a row struct and totals owned by that print function.
 * Its fields read them by reference, so each row has to be filled before its band is printed, and
 * the data must live until the writer finishes.
 */
#include "purchasing/receiptprint.h"

#include <functional>

#include <QPointer>

#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "shell/documentprint.h"
#include "shell/globals.h"
#include "shell/recordlookup.h"

namespace purchasing {

using namespace platform::report;
using platform::Decimal;
using platform::Picture;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;

// --- the rules --------------------------------------------------------------------------

Decimal receiptMargin(const Decimal& salePrice, const Decimal& netPrice)
{
    // A receipt line can be free of charge, so a net price of zero is answered with an empty
    // Decimal here and never reaches the division.
    if (netPrice.isZero())
        return {};
    // The ratio is taken as a percentage to six places and only the final result is cut to two, so
    // rounding happens late. A sale price of 15 over a net price of 12 gives 1500 / 12 = 125, less
    // 100 is a margin of 25.00. A sale below the net price gives a negative margin.
    const auto ratio = Decimal::divide(salePrice * Decimal(100), netPrice, 6);
    return ratio ? (*ratio - Decimal(100)).rounded(2) : Decimal();
}

// Chooses the tax status sentence printed under the seller. The VAT mark is compared without
// padding or case, so "d " counts as D. Mark D gives the taxable sentence with the SI prefix
// whatever the number holds; otherwise a number that is blank or not positive makes the seller an
// end consumer, and any other number is printed as not taxable. Mark P is handled last.
QString buyoutSellerStatus(const QString& ddv, const QString& taxNumber)
{
    const QString t = platform::clipped(taxNumber);
    const QString kind = platform::clipped(ddv).toUpper();
    QString status;
    if (kind == u"D")
        status = QStringLiteral("Ident. štev.:  SI") + t + QStringLiteral(" JE zavezanec ");
    else if (Decimal::numericValue(t.toStdString()).sign() <= 0)  // blank or not a number
        status = QStringLiteral("Končni potrošnik");
    else
        status = QStringLiteral("Ident. štev.: ") + t + QStringLiteral(" NI zavezanec ");
    // This test stands outside the chain because it replaces whichever sentence was chosen above.
    // With mark P and a blank tax number the chain first yields "Končni potrošnik", and this line
    // turns it into the "Pavšalist" sentence with an empty number.
    if (kind == u"P")
        status = QStringLiteral("Ident. štev.: ") + t + QStringLiteral(" Pavšalist ");
    return status;
}

// Labels the VAT amount of the buy-out totals. A rate of exactly 4 is worded as flat-rate
// compensation and every other rate, zero included, as charged VAT; the rate itself follows in
// both cases.
QString buyoutVatText(const Decimal& rate)
{
    // The picture is static so that it is parsed on the first call only.
    static const Picture picture = Picture::parse(u"@n8`2~ %~");
    return (rate == Decimal(4) ? QStringLiteral("Pavšalno nadomestilo ") : QStringLiteral("Obračunan DDV ")) +
           picture.format(rate);
}

// Works out the totals of a buy-out from the purchase prices, with the one given rate set on each
// line instead of the line's own. The quantity is a plain sum over the lines, whatever their
// units. With no lines the quantity stays at its initial value.
BuyoutTotals buyoutTotals(const std::vector<invoices::PurchaseLine>& lines, const Decimal& rate)
{
    std::vector<invoices::AmountLine> atPurchasePrice;
    atPurchasePrice.reserve(lines.size());
    BuyoutTotals t;
    for (const invoices::PurchaseLine& l : lines) {
        invoices::AmountLine a;
        a.quantity = l.quantity;
        a.price = l.purchasePrice;  // no discount on a buy-out
        a.rate = rate;
        atPurchasePrice.push_back(std::move(a));
        t.quantity += l.quantity;
    }
    // The VAT is the rate of the printed (2-place) total, not a sum of line VATs: the buyer's
    // statement must agree with "value x rate" as the seller checks it.
    t.value = invoices::documentAmounts(atPurchasePrice).net;
    // Rounding the VAT here, before it is added, keeps the printed sum exact. A value of 25.50 at
    // rate 8 gives VAT 2.04 and 27.54 to pay, which is precisely the two printed amounts added.
    t.vat = (t.value * rate / Decimal(100)).rounded(2);
    t.toPay = t.value + t.vat;
    return t;
}

// Tells how many labels a receipt line gets. One label each applies even to a line whose quantity
// is zero or negative; otherwise the quantity is rounded to a whole number first.
std::int64_t receiptLabelCount(const Decimal& quantity, bool oneEach)
{
    if (oneEach)
        return 1;
    // A quantity of 2.4 gives 2 labels, 0.3 gives none, and a returned quantity such as -3 is held
    // at 0. printReceiptLabelPages skips a line whose count is 0, so the sheet is never asked for
    // an empty run.
    const std::int64_t whole = quantity.rounded(0).toInt64();
    return whole > 0 ? whole : 0;
}

// --- reading ------------------------------------------------------------------------------

namespace {

// Text fields come with padding that would show up in joined texts and defeat isEmpty tests, so
// what is printed is clipped here.
QString clippedText(const Record& r, QStringView field) { return platform::clipped(r.text(field)); }

// Reads the lines of `receipt` in line order into `out`.
Status readLines(DataContext& data, const stock::DocumentId& receipt, const ReceiptPrintCall& call,
                 std::vector<ReceiptPrintLine>& out)
{
    FileAccess& lines = *data.file(u"DOKPROME");
    // Remembers whether this call opened the file. Lines that were open already belong to someone
    // else and are left open at the end.
    const bool opened = !lines.isOpen();
    if (opened && lines.open() != Status::Ok)
        return Status::Refused;
    // The record serves as the key for the range: it is cleared so that nothing of an earlier row
    // remains, then filled with the receipt's identity, and only then is the range set on the
    // first five parts of the key. Changing this order would select other lines.
    lines.record().clear();
    receipt.setInto(lines.record());
    Status s = lines.setRange(u"DOKPROME:ENOTASTEVILKAKLJUC", 5);
    FileAccess& products = *data.file(u"ARTIKLI");
    // One status drives everything: if setting the range fails the loop is never entered, and
    // otherwise the loop ends on the first read that is not Ok. Either way the reason is still in
    // the status for the return below.
    while (s == Status::Ok && (s = lines.next()) == Status::Ok) {
        const Record& r = lines.record();
        ReceiptPrintLine l;
        l.position = r.integer(u"POSTAVKADOKUMENTA");
        l.name = clippedText(r, u"NAZIV");
        l.ean = clippedText(r, u"EAN");
        l.unit = clippedText(r, u"NAZIVEM");
        l.quantity = r.decimal(u"KOLICINA");
        l.purchasePrice = r.decimal(u"NABAVNACENA");
        l.discount = r.decimal(u"POPUSTIRABATI");
        l.salePrice = r.decimal(u"PRODAJNACENABREZDDV");
        l.salePriceWithVat = r.decimal(u"PRODAJNACENAZDDV");
        l.amounts = invoices::PurchaseLine::fromRecord(r);
        // The product is looked up only when the call wants the catalogue number or the origin,
        // which spares one read per line on a plain note.
        if (call.catalogue || call.origin) {
            // The lookup uses the code as stored, not the clipped copy kept for printing. If no
            // product is found, catalogue and origin stay empty and the line is still printed.
            const QString ean = r.text(u"EAN");
            if (const auto p = shell::readAside(products, u"ARTIKLI:SIFRAKLJUC",
                                                [&ean](Record& a) { a.setText(u"EAN", ean); })) {
                if (call.catalogue)
                    l.catalogue = clippedText(*p, u"KATALOG");
                if (call.origin)
                    l.origin = clippedText(*p, u"POREKLOIZDELKA");
            }
        }
        out.push_back(std::move(l));
    }
    // Closing happens after a failed read too, and its own result is dropped so that it cannot
    // hide the status of the reading.
    if (opened)
        (void)lines.close(Report::Quiet);
    // NotFound is simply the end of the range, so a receipt without lines comes back as Ok with an
    // empty list. Any other status means the list may be incomplete, and the caller discards it.
    return s == Status::NotFound ? Status::Ok : s;
}

}  // namespace

// Collects all that the prints need in one pass over the files. An empty result has two meanings,
// told apart by `failed`: false when the receipt does not exist, true when the header or the lines
// could not be read. The pointer may be null if the caller does not care.
std::optional<ReceiptPrintData> readReceiptPrint(DataContext& data, const ReceiptPrintCall& call, bool* failed)
{
    if (failed)
        *failed = false;
    const stock::DocumentId& id = call.receipt;
    Status status = Status::Ok;
    const auto header = shell::readAside(*data.file(u"DOKUMENT"), u"DOK:ENOTASTEVILKAKLJUC",
                                         [&id](Record& r) { id.setInto(r); }, &status);
    if (!header) {
        // A missing header is an ordinary outcome, for instance when the receipt was deleted
        // before printing, and is not reported as a failure.
        if (failed)
            *failed = status != Status::NotFound;
        return std::nullopt;
    }
    ReceiptPrintData d;
    const Record& h = *header;
    d.number = std::int32_t(h.integer(u"STEVILKADOKUMENTA"));
    d.date = h.day(u"DATUMDOKUMENTA");
    d.deliveryNote = clippedText(h, u"STEVILKADOBAVNICE");
    d.deliveryDate = h.day(u"DATUMDOBAVNICE");
    d.invoice = clippedText(h, u"STEVILKAPREJETEGARACUNA");
    d.receivedBy = clippedText(h, u"PREVZEL");
    d.discountAmount = h.decimal(u"POPUSTZNESEK");
    // The list always holds three entries, blank ones included, because printNote looks at the
    // first entry to decide about the whole band.
    d.remarks = {clippedText(h, u"OPOMBEDOKUMENTA1"), clippedText(h, u"OPOMBEDOKUMENTA2"),
                 clippedText(h, u"OPOMBEDOKUMENTA3")};

    // This lookup and the ones after it, up to the note, ask for no status. A row that is not
    // found leaves its fields empty, and the document prints with gaps rather than not at all.
    if (const auto kind = shell::readAside(*data.file(u"SFVRPROM"), u"SFVRPROM:PRIMARYKEY", [&id](Record& r) {
            r.setText(u"VRSTAPRODAJE", id.vrstaProdaje);
            r.setText(u"OZNAKADOKUMENTA", id.oznakaDokumenta);
            r.setInteger(u"VRSTAPROMETA", id.vrstaPrometa);
        }))
        d.kindTitle = clippedText(*kind, u"NAZIVDOKUMENTA");
    if (const auto unit = shell::readAside(*data.file(u"SFENOTE"), u"SFENOTE:ENOTAKLJUC",
                                           [&id](Record& r) { r.setInteger(u"ENOTA", id.enota); })) {
        d.unitName = clippedText(*unit, u"NAZIV");
        d.unitStreet = clippedText(*unit, u"NASLOVENOTE");
        d.unitTown = clippedText(*unit, u"KRAJENOTE");
        d.unitPhone = clippedText(*unit, u"TELEFON");
        d.unitFax = clippedText(*unit, u"TELEFAX");
    }
    // The partner code is kept because it is needed twice: for the partner itself and as the first
    // part of the account key below.
    const std::int64_t partnerCode = h.integer(u"PARTNER");
    if (const auto p = shell::readAside(*data.file(u"SFPARTN"), u"SFPARTN:SIFRAKLJUC",
                                        [partnerCode](Record& r) { r.setInteger(u"SIFRA", partnerCode); })) {
        d.partnerName = clippedText(*p, u"NAZIV");
        d.partnerName2 = clippedText(*p, u"NAZIV2");
        d.partnerStreet = clippedText(*p, u"NASLOV");
        d.partnerPostCode = clippedText(*p, u"POSTNASTEVILKA");
        d.partnerDdv = clippedText(*p, u"DDV");
        d.partnerTaxNumber = clippedText(*p, u"DAVCNASTEVILKA");
        d.partnerRemarks1 = clippedText(*p, u"OPOMBE1");
        d.partnerRemarks2 = clippedText(*p, u"OPOMBE2");
        // Country and post code together identify the post office, since the same post code may
        // exist in two countries. Both are taken unclipped from the partner row, and the lookup is
        // made only when the partner was found.
        const QString country = p->text(u"DRZAVA");
        const QString post = p->text(u"POSTNASTEVILKA");
        if (const auto ptt = shell::readAside(*data.file(u"SFPTT"), u"SFPTT:STEVILKAKLJUC", [&](Record& r) {
                r.setText(u"OZNAKADRZAVE", country);
                r.setText(u"POSTNASTEVILKA", post);
            }))
            d.postName = clippedText(*ptt, u"NAZIVPOSTE");
        // The partner row names which of its business accounts applies; that number together with
        // the partner code finds the account printed for the seller on the buy-out.
        const std::int64_t account = p->integer(u"SIFRAPOSLOVNEGARACUNA");
        if (const auto a = shell::readAside(*data.file(u"SFPARRA"), u"SFPARRA:SIFRAKLJUC", [&](Record& r) {
                r.setInteger(u"SIFRAPARTNERJA", partnerCode);
                r.setInteger(u"SIFRAPOSLOVNEGARACUNA", account);
            }))
            d.partnerAccount = clippedText(*a, u"STEVILKARACUNA");
    }
    const std::int64_t rep = h.integer(u"REFERENT");
    if (const auto r = shell::readAside(*data.file(u"SFPRODAJ"), u"SFPRODAJ:SIFRAKLJUC",
                                        [rep](Record& x) { x.setInteger(u"SIFRA", rep); }))
        d.representative = clippedText(*r, u"IME");
    // Five blank entries are put in before the lookup, so the list has its full length even when
    // there is no such note. The note is found by the receipt's transaction kind and the code in
    // the call, and its fields are VRSTICA1 to VRSTICA5.
    d.note = QStringList(5);
    const std::uint16_t noteCode = call.noteCode;
    if (const auto n = shell::readAside(*data.file(u"SFOPOMBE"), u"SFOPOMBE:VRSTAPROMETAKLJUC", [&](Record& r) {
            r.setInteger(u"VRSTAPROMETA", id.vrstaPrometa);
            r.setInteger(u"SIFRAOPOMBE", noteCode);
        }))
        for (int i = 0; i < 5; ++i)
            d.note[i] = clippedText(*n, QStringLiteral("VRSTICA%1").arg(i + 1));

    // Unlike the lookups above, a failure here gives up the whole receipt: with lines missing, the
    // totals would be printed too low without any sign of it.
    if (readLines(data, id, call, d.lines) != Status::Ok) {
        if (failed)
            *failed = true;
        return std::nullopt;
    }
    return d;
}

// Builds the content of one label from a receipt line. The small sheet gets name, code, unit and
// price; the larger one may also carry a barcode and a last line with either the receipt or the
// cash discount.
products::LabelContent receiptLabel(const ReceiptPrintLine& line, std::int32_t number, platform::DayNumber date,
                                    const ReceiptPrintCall& call)
{
    using products::LabelSheetKind;
    const bool small = call.sheet == LabelSheetKind::Small;
    products::LabelContent label;
    label.name = line.name;
    // The supplier mode changes the code line on the small sheet only; on the other sheets the
    // flag is passed as false even if the call has it set.
    label.code = products::labelCodeLine(line.ean, small && call.supplierMode);
    // Takes the code line without its first and last character, because those two are not part of
    // the data that the Code 39 check should judge.
    const QString data = label.code.mid(1, label.code.size() - 2);
    // A barcode needs room, a code on the line and characters that Code 39 can represent. If one
    // of these is lacking, the label still shows the code as text.
    label.barcode = !small && !line.ean.isEmpty() && products::code39Carries(data);
    label.unit = line.unit;
    // Receipt 125 dated in 2024 gives "P - 125 - 2024". A date that is not set, or that cannot be
    // turned into a calendar date, prints the year as 0.
    const QString receipt =
        QStringLiteral("P - %1 - %2").arg(number).arg(date > 0 && platform::civilFromDay(date) ? platform::civilFromDay(date)->year : 0);
    label.price = products::labelPriceLine(line.salePriceWithVat, call.withoutPrice);
    // The small label is complete at this point, so neither the receipt text nor a cash discount
    // ever reaches it.
    if (small)
        return label;
    // The three uses of this line exclude each other, in this order. A label without price shows
    // the receipt even if the receipt number was not asked for; with a price, a cash discount wins
    // over the receipt number; with neither of them the line stays empty.
    if (call.withoutPrice)
        label.discount = receipt;
    else if (!call.cashDiscount.isZero())
        label.discount = products::labelDiscountLine(line.salePriceWithVat, call.cashDiscount, false);
    else if (call.receiptNumber)
        label.discount = receipt;
    return label;
}

// --- the goods-received note ------------------------------------------------------------

namespace {

// The firm's lines of a page heading, copied from the globals when a report is made.
struct FirmLines {
    // The two documents word the same facts differently: the note prints line3 and the bare
    // taxNumber, while the buy-out prints line3Buyout and the full taxLine.
    QString name, line1, line2, line3, line3Buyout, taxLine, taxNumber;

    // Joins the globals into finished strings, so the report keeps the firm as it was at this
    // moment even if the globals change before a later pass.
    static FirmLines fromGlobals()
    {
        const shell::Globals& g = shell::globals();
        FirmLines f;
        f.name = platform::clipped(g.NAZIVFIRME) + u' ' + platform::clipped(g.NazivFirme2);
        f.line1 = platform::clipped(g.NASLOVFIRME) + QStringLiteral(", ") + platform::clipped(g.POSTAKRAJ);
        f.line2 = QStringLiteral("Telefoni ") + platform::clipped(g.TelefonFirme1) + QStringLiteral(", ") +
                  platform::clipped(g.TelefonFirme2) + QStringLiteral(", faks ") + platform::clipped(g.TelefaksFirme);
        f.line3 = QStringLiteral("E-naslov: ") + platform::clipped(g.EmailFirme) + QStringLiteral(" Internet : ") +
                  platform::clipped(g.SpletFirme);
        f.line3Buyout = QStringLiteral("E-mail: ") + platform::clipped(g.EmailFirme) + QStringLiteral(" www : ") +
                        platform::clipped(g.SpletFirme);
        // Tax numbers print in eight digits with their leading zeros.
        f.taxNumber = QString::number(g.DAVCNASTEVILKA).rightJustified(8, u'0');
        // Uses the padded number, so taxNumber has to be filled before this line; a stored 1234567
        // becomes "01234567" in both.
        f.taxLine = QStringLiteral("Ident. št.  SI") + f.taxNumber + QStringLiteral(" Zavezanec: DA");
        return f;
    }
};

// Formats a day as text so that it can follow a caption within a single field. The trimming
// removes the blanks the picture pads with, which would otherwise leave a gap after the caption.
QString printedDate(platform::DayNumber day)
{
    return Picture::parse(u"@D06.B").format(std::int64_t{day}).trimmed();
}

// For values that stay the same throughout the report. Anything that changes from line to line
// needs a getter over the row, or totalOf, instead.
ItemValue textOf(const QString& s)
{
    return constantValue(Value{s});
}

// A total read when its band prints.
ItemValue totalOf(const Decimal& total)
{
    // The total is passed by reference and looked at late, so it must be a variable that outlives
    // the layout. In printNote it is still zero when the layout is built and has its sum only when
    // the band "Skupaj" prints.
    return shell::documentprint::shown(total);
}

// One field a line of `lines` (the first `count`), 4 mm apart from the band's top.
std::vector<ReportItem> lineFields(const QStringList& lines, int count, double width, const QString& picture)
{
    // The first field starts 1 mm down, so the band needs 4 mm per line plus 2 mm of margin: three
    // lines end at 13 in a band of 14, four at 17 in 18, five at 21 in 22. A caller that changes
    // the count has to change the band height with it. An entry missing from the list prints
    // blank.
    std::vector<ReportItem> items;
    for (int i = 0; i < count; ++i)
        items.push_back(field(0, 1 + 4 * i, width, 4, textOf(lines.value(i)), picture));
    return items;
}

// Reads the receipt of `call` for a pass and prints it with `print`: a read that fails
// fails the pass; a receipt not there, or without lines when `needsLines`, prints no page
// (the empty notice).
PassOutcome withReceipt(ReportControl& control, const ReceiptPrintCall& call, bool needsLines,
                        const std::function<PassOutcome(const ReceiptPrintData&)>& print)
{
    bool failed = false;
    const std::optional<ReceiptPrintData> d = readReceiptPrint(control.data(), call, &failed);
    // A failed read is tested before the missing receipt, because both come back without data and
    // only the flag separates them.
    if (failed)
        return PassOutcome::Failed;
    if (!d || (needsLines && d->lines.empty()))
        return PassOutcome::Completed;
    // The data belongs to this function and stays alive until `print` returns. The rows hold
    // pointers into its lines, so nothing may keep a row or a layout beyond that.
    return print(*d);
}

// Prints each line of `d` with `print`, moving the thermometer; false when the pass was
// cancelled.
bool printLines(ReportControl& control, const ReceiptPrintData& d,
                const std::function<void(const ReceiptPrintLine&)>& print)
{
    qint64 done = 0;
    for (const ReceiptPrintLine& l : d.lines) {
        // Cancelling is checked before each line, so a line is printed either whole or not at all.
        // The caller then returns without totals and without finishing the writer.
        if (control.cancelled())
            return false;
        print(l);
        // The count goes up after the line has printed, so the thermometer reaches its end exactly
        // with the last line.
        control.progress(++done, qint64(d.lines.size()));
    }
    return true;
}

// The values of the line that prints.
struct NoteRow {
    // Points into the lines of the data being printed and is null until the first line is set. The
    // detail fields dereference it without a test, so it must be set before "Vrstica" or
    // "Podrobnosti" prints.
    const ReceiptPrintLine* line = nullptr;
    Decimal netValue, saleValue, margin;
};

// Describes the landscape note. The heading, remarks and signatures are fixed from the data now,
// while the detail fields and the two totals refer to the caller's row and sums and are read when
// their bands print. The document's discount amount is printed as stored and is not taken off
// either total. Of the five note lines this layout has room for four.
ReportLayout noteLayout(const FirmLines& firm, const ReceiptPrintData& d, const ReceiptPrintCall& call,
                        const NoteRow& row, const Decimal& netTotal, const Decimal& saleTotal)
{
    const ReportFont bold{.points = 8, .bold = true};
    const ReportFont title{.points = 12, .bold = true};
    ReportLayout l;
    l.page = PageSetup::a4(PageOrientation::Landscape);
    l.font = ReportFont{.points = 7};
    // Only the Note mode is titled "Prevzemnica: "; any other mode reaching this layout prints
    // "Otvoritev: ". Receipt 57 as a note reads "Prevzemnica: 57".
    const QString number = (call.mode == ReceiptPrintMode::Note ? QStringLiteral("Prevzemnica: ")
                                                                 : QStringLiteral("Otvoritev: ")) +
                           QString::number(d.number);
    const QString postLine = d.partnerPostCode + QStringLiteral("  ") + d.postName;
    // The height at which the heading ends. The column captions and both rules are placed relative
    // to it, at 47, 48 and 52, and the band is 6 mm taller to leave space before the first line.
    // Adding rows to the heading means raising this value only.
    const double h = 52;
    l.pageHeader = band(
        QStringLiteral("Glava"), h + 6,
        {
            field(0, 0, 150, 5, textOf(firm.name), QStringLiteral("@s120")).inFont({.points = 10, .bold = true}),
            field(0, 5, 150, 4, textOf(firm.line1), QStringLiteral("@s120")),
            field(0, 9, 150, 4, textOf(firm.line2), QStringLiteral("@s120")),
            field(0, 13, 150, 4, textOf(firm.line3), QStringLiteral("@s120")),
            field(0, 17, 60, 4, textOf(QStringLiteral("Davčna številka: ") + firm.taxNumber)),
            field(180, 0, 97, 4, textOf(d.unitName), QStringLiteral("@s60")).inFont(bold),
            field(180, 4, 97, 4, textOf(d.unitStreet), QStringLiteral("@s40")),
            field(180, 8, 97, 4, textOf(d.unitTown), QStringLiteral("@s40")),
            field(180, 12, 97, 4, textOf(QStringLiteral("tel. ") + d.unitPhone + QStringLiteral("  fax ") + d.unitFax)),
            field(0, 24, 100, 6, textOf(d.kindTitle), QStringLiteral("@s30")).inFont(title),
            field(0, 30, 100, 5, textOf(number), QStringLiteral("@s30")).inFont(bold),
            field(0, 35, 100, 4, textOf(QStringLiteral("Datum dokumenta: ") + printedDate(d.date)),
                  QStringLiteral("@s30")),
            text(100, 26, 20, 4, QStringLiteral("Dobavnica:")),
            field(120, 26, 40, 4, textOf(d.deliveryNote), QStringLiteral("@s20")),
            field(160, 26, 20, 4, constantValue(Value{std::int64_t{d.deliveryDate}}), QStringLiteral("@d06.b")),
            text(100, 30, 20, 4, QStringLiteral("Račun:")),
            field(120, 30, 50, 4, textOf(d.invoice), QStringLiteral("@s20")),
            text(180, 24, 30, 4, QStringLiteral("Dobavitelj:")).inFont(bold),
            field(180, 28, 97, 4, textOf(d.partnerName), QStringLiteral("@s40")).inFont(bold),
            field(180, 32, 97, 4, textOf(d.partnerName2), QStringLiteral("@s40")),
            field(180, 36, 97, 4, textOf(d.partnerStreet), QStringLiteral("@s40")),
            field(180, 40, 97, 4, textOf(postLine), QStringLiteral("@s40")),
            platform::report::line(0, h - 5, 277, h - 5),
            text(0, h - 4, 9, 4, QStringLiteral("Poz.")).inFont(bold),
            text(10, h - 4, 60, 4, QStringLiteral("Naziv izdelka")).inFont(bold),
            text(73, h - 4, 22, 4, QStringLiteral("EAN koda")).inFont(bold),
            text(96, h - 4, 17, 4, QStringLiteral("Količina")).right().inFont(bold),
            text(114, h - 4, 7, 4, QStringLiteral("Em")).inFont(bold),
            text(122, h - 4, 23, 4, QStringLiteral("Nabavna cena")).right().inFont(bold),
            text(146, h - 4, 13, 4, QStringLiteral("Popust")).right().inFont(bold),
            text(160, h - 4, 23, 4, QStringLiteral("Nab. vrednost")).right().inFont(bold),
            text(184, h - 4, 22, 4, QStringLiteral("PC brez DDV")).right().inFont(bold),
            text(207, h - 4, 22, 4, QStringLiteral("PC z DDV")).right().inFont(bold),
            text(230, h - 4, 23, 4, QStringLiteral("Pr.vrednost")).right().inFont(bold),
            text(254, h - 4, 23, 4, QStringLiteral("Izr.marža")).right().inFont(bold),
            platform::report::line(0, h, 277, h),
        });
    // Makes a getter for one member of the current line. The member pointer is copied and the row
    // is the caller's own object, so the getter stays valid after this function returns and gives
    // a new value for each printed line.
    const auto lineValue = [&row](auto member) { return [&row, member] { return Value{row.line->*member}; }; };
    // "Vrstica" uses the same left edges and widths as the captions in the heading, so a column
    // moved in one has to be moved in the other.
    l.details = {
        band(QStringLiteral("Vrstica"), 4,
             {
                 field(0, 0, 9, 4, [&row] { return Value{row.line->position}; }, QStringLiteral("@n_4~.~")),
                 field(10, 0, 62, 4, lineValue(&ReceiptPrintLine::name), QStringLiteral("@s60")),
                 field(73, 0, 22, 4, lineValue(&ReceiptPrintLine::ean), QStringLiteral("@S13B")),
                 field(96, 0, 17, 4, lineValue(&ReceiptPrintLine::quantity), QStringLiteral("@n-12`3B")).right(),
                 field(114, 0, 7, 4, lineValue(&ReceiptPrintLine::unit), QStringLiteral("@s5")),
                 field(122, 0, 23, 4, lineValue(&ReceiptPrintLine::purchasePrice), QStringLiteral("@N-15`4")).right(),
                 field(146, 0, 13, 4, lineValue(&ReceiptPrintLine::discount), QStringLiteral("@N-8`2~ %~")).right(),
                 field(160, 0, 23, 4, [&row] { return Value{row.netValue}; }, QStringLiteral("@N-15`4")).right(),
                 field(184, 0, 22, 4, lineValue(&ReceiptPrintLine::salePrice), QStringLiteral("@N-15`4")).right(),
                 field(207, 0, 22, 4, lineValue(&ReceiptPrintLine::salePriceWithVat), QStringLiteral("@n-15`4"))
                     .right(),
                 field(230, 0, 23, 4, [&row] { return Value{row.saleValue}; }, QStringLiteral("@N-14`4")).right(),
                 field(254, 0, 23, 4, [&row] { return Value{row.margin}; }, QStringLiteral("@N-9`2~ %~")).right(),
             }),
        band(QStringLiteral("Podrobnosti"), 4,
             {
                 field(10, 0, 15, 4, lineValue(&ReceiptPrintLine::origin), QStringLiteral("@s5")),
                 field(30, 0, 60, 4, lineValue(&ReceiptPrintLine::catalogue), QStringLiteral("@s30")),
             }),
    };
    // Printed by name at the end: the remarks and the note only when their first line is set.
    l.details.insert(
        l.details.end(),
        {
            band(QStringLiteral("Skupaj"), 14,
                 {
                     platform::report::line(0, 1, 277, 1),
                     text(60, 2, 100, 4, QStringLiteral("Skupaj nabavna vrednost z odštetim rabatom :")).inFont(bold),
                     field(160, 2, 23, 4, totalOf(netTotal), QStringLiteral("@N-13`4B")).right().inFont(bold),
                     text(60, 6, 100, 4, QStringLiteral("Skupaj prodajna vrednost :")),
                     field(230, 6, 23, 4, totalOf(saleTotal), QStringLiteral("@n-14`4")).right(),
                     text(60, 10, 100, 4, QStringLiteral("Popust v znesku:")),
                     field(160, 10, 23, 4, constantValue(Value{d.discountAmount}), QStringLiteral("@n-10`2")).right(),
                 }),
            band(QStringLiteral("Opombe"), 14, lineFields(d.remarks, 3, 277, QStringLiteral("@s140"))),
            band(QStringLiteral("Opomba"), 18, lineFields(d.note, 4, 277, QStringLiteral("@s140"))),
            band(QStringLiteral("Podpisi"), 14,
                 {
                     text(10, 6, 40, 4, QStringLiteral("Dokument izdelal(a):")),
                     field(50, 6, 60, 4, textOf(d.representative), QStringLiteral("@s30")),
                     text(170, 6, 40, 4, QStringLiteral("Blago prevzel(a):")),
                     field(210, 6, 60, 4, textOf(d.receivedBy), QStringLiteral("@s20")),
                 }),
        });
    l.pageFooter = band(QStringLiteral("Noga"), 6, {text(240, 1, 14, 4, QStringLiteral("Stran:")),
                                                     plainPageNumber(254, 1, 23, 4).right()});
    return l;
}

// Prints the note in one run over the lines, adding up the totals on the way. Row and totals are
// declared before the layout because the layout keeps references to them.
PassOutcome printNote(ReportControl& control, const FirmLines& firm, const ReceiptPrintCall& call)
{
    return withReceipt(control, call, true, [&](const ReceiptPrintData& d) {
        NoteRow row;
        Decimal netTotal, saleTotal;
        ReportWriter& writer = control.begin(noteLayout(firm, d, call, row, netTotal, saleTotal));
        const bool printed = printLines(control, d, [&](const ReceiptPrintLine& l) {
            // The values are computed and stored in the row first; the print call at the end of
            // this block is what makes the fields read them.
            const invoices::PurchaseLineValues v = invoices::lineValues(l.amounts);
            row.line = &l;
            row.netValue = v.atNetPrice;
            // Rounded to the four places that are printed: 1.333 pieces at 1.2345 make 1.6455885,
            // shown as 1.6456.
            row.saleValue = (l.quantity * l.salePrice).rounded(4);
            // The margin compares prices per unit, the sale price without VAT against the purchase
            // price after discount, so the quantity has no influence on it.
            row.margin = receiptMargin(l.salePrice, v.netPrice);
            netTotal += row.netValue;
            // The sum takes the rounded line values, so the total agrees with the printed column
            // when someone adds it up by hand.
            saleTotal += row.saleValue;
            writer.print(u"Vrstica");
            // Asked for once, the detail band follows every line, even one whose product has
            // neither catalogue number nor origin, and takes up its 4 mm blank.
            if (call.catalogue || call.origin)
                writer.print(u"Podrobnosti");
        });
        if (!printed)
            return PassOutcome::Cancelled;
        // This band has to come after the loop, since its total fields read the sums at the moment
        // of printing.
        writer.print(u"Skupaj");
        if (!d.remarks.value(0).trimmed().isEmpty())
            writer.print(u"Opombe");
        if (!d.note.value(0).trimmed().isEmpty())
            writer.print(u"Opomba");
        writer.print(u"Podpisi");
        writer.finish();
        return PassOutcome::Completed;
    });
}

// --- the buy-out document -----------------------------------------------------------------

struct BuyoutRow {
    // Like NoteRow, this points into the data and must be set before a line band prints. The value
    // is held here because it is computed per line and is no member of the line itself.
    const ReceiptPrintLine* line = nullptr;
    Decimal value;
};

// Describes the portrait buy-out document, with the partner in the role of the seller. The rate in
// the VAT caption is the same call.buyoutRate that printBuyout uses for the totals, so text and
// amount cannot disagree.
ReportLayout buyoutLayout(const FirmLines& firm, const ReceiptPrintData& d, const ReceiptPrintCall& call,
                          const BuyoutRow& row, const BuyoutTotals& totals)
{
    const ReportFont bold{.points = 8, .bold = true};
    ReportLayout l;
    l.page = PageSetup::a4();
    l.font = ReportFont{.points = 8};
    // All three modes have their own word here, so the layout still titles the document correctly
    // if it is built for a note or an opening.
    const QString number = (call.mode == ReceiptPrintMode::Note      ? QStringLiteral("Prevzemnica: ")
                            : call.mode == ReceiptPrintMode::Opening ? QStringLiteral("Otvoritev: ")
                                                                      : QStringLiteral("Odkup: ")) +
                           QString::number(d.number);
    const QString sellerPlace = d.partnerPostCode + QStringLiteral("    ") + d.postName;
    // Plays the same part as in the note: captions and rules hang on this height, and the band
    // adds 6 mm below it.
    const double h = 70;
    l.pageHeader = band(
        QStringLiteral("Glava"), h + 6,
        {
            field(0, 0, 190, 5, textOf(firm.name), QStringLiteral("@s120")).inFont({.points = 10, .bold = true}),
            field(0, 5, 190, 4, textOf(firm.line1), QStringLiteral("@s120")),
            field(0, 9, 190, 4, textOf(firm.line2), QStringLiteral("@s120")),
            field(0, 13, 190, 4, textOf(firm.line3Buyout), QStringLiteral("@s130")),
            field(0, 17, 190, 4, textOf(firm.taxLine), QStringLiteral("@s120")),
            text(0, 24, 25, 4, QStringLiteral("Prodajalec:")).inFont(bold),
            field(25, 24, 90, 4, textOf(d.partnerName), QStringLiteral("@s40")).inFont(bold),
            field(25, 28, 90, 4, textOf(d.partnerName2), QStringLiteral("@s40")),
            field(25, 32, 90, 4, textOf(d.partnerStreet), QStringLiteral("@s40")),
            field(25, 36, 90, 4, textOf(sellerPlace), QStringLiteral("@s60")),
            field(25, 40, 100, 4, textOf(buyoutSellerStatus(d.partnerDdv, d.partnerTaxNumber))),
            text(0, 45, 75, 4, QStringLiteral("Številka transakcijskega / poslovnega računa:")),
            field(75, 45, 60, 4, textOf(d.partnerAccount), QStringLiteral("@S25")),
            field(120, 24, 70, 6, textOf(d.kindTitle), QStringLiteral("@s30")).inFont({.points = 12, .bold = true}),
            field(120, 30, 70, 5, textOf(number), QStringLiteral("@s30")).inFont(bold),
            field(120, 35, 70, 4, textOf(QStringLiteral("Datum dokumenta: ") + printedDate(d.date)),
                  QStringLiteral("@s30")),
            text(120, 50, 20, 4, QStringLiteral("Dobavnica:")),
            field(140, 50, 50, 4, textOf(d.deliveryNote), QStringLiteral("@s20")),
            text(120, 54, 20, 4, QStringLiteral("Datum:")),
            field(140, 54, 30, 4, constantValue(Value{std::int64_t{d.deliveryDate}}), QStringLiteral("@d06.b")),
            field(120, 58, 70, 4, textOf(QStringLiteral("Datum dobave blaga: ") + printedDate(d.deliveryDate)),
                  QStringLiteral("@s30")),
            platform::report::line(0, h - 5, 190, h - 5),
            text(0, h - 4, 10, 4, QStringLiteral("Poz.")).inFont(bold),
            text(11, h - 4, 70, 4, QStringLiteral("Naziv izdelka")).inFont(bold),
            text(91, h - 4, 25, 4, QStringLiteral("Koda")).inFont(bold),
            text(117, h - 4, 20, 4, QStringLiteral("Količina")).right().inFont(bold),
            text(138, h - 4, 8, 4, QStringLiteral("Em")).inFont(bold),
            text(147, h - 4, 21, 4, QStringLiteral("Nabavna cena")).right().inFont(bold),
            text(169, h - 4, 21, 4, QStringLiteral("PC brez DDV")).right().inFont(bold),
            platform::report::line(0, h, 190, h),
        });
    l.details = {band(QStringLiteral("Vrstica"), 4,
                      {
                          field(0, 0, 10, 4, [&row] { return Value{row.line->position}; }, QStringLiteral("@n_3")),
                          field(11, 0, 79, 4, [&row] { return Value{row.line->name}; }, QStringLiteral("@s60")),
                          // The code whole: products of one prefix stay apart.
                          field(91, 0, 25, 4, [&row] { return Value{row.line->ean}; }, QStringLiteral("@s13")),
                          field(117, 0, 20, 4, [&row] { return Value{row.line->quantity}; },
                                QStringLiteral("@n-12`3B"))
                              .right(),
                          field(138, 0, 8, 4, [&row] { return Value{row.line->unit}; }, QStringLiteral("@s5")),
                          field(147, 0, 21, 4, [&row] { return Value{row.line->purchasePrice}; },
                                QStringLiteral("@N-15`4"))
                              .right(),
                          field(169, 0, 21, 4, [&row] { return Value{row.value}; }, QStringLiteral("@N-15`4"))
                              .right(),
                      })};
    // Printed by name at the end: the seller's remarks only when asked for.
    l.details.insert(
        l.details.end(),
        {
            band(QStringLiteral("Skupaj"), 16,
                 {
                     platform::report::line(0, 1, 190, 1),
                     text(91, 2, 25, 4, QStringLiteral("Skupaj:")).inFont(bold),
                     field(117, 2, 20, 4, totalOf(totals.quantity), QStringLiteral("@n-12`3B")).right(),
                     field(160, 2, 30, 4, totalOf(totals.value), QStringLiteral("@N-15.`2B")).right().inFont(bold),
                     field(91, 6, 60, 4, textOf(buyoutVatText(call.buyoutRate))),
                     field(160, 6, 30, 4, totalOf(totals.vat), QStringLiteral("@N-15.`2B")).right(),
                     text(91, 10, 40, 4, QStringLiteral("ZA PLAČILO:")).inFont(bold),
                     field(160, 10, 30, 4, totalOf(totals.toPay), QStringLiteral("@N-15.`2B")).right().inFont(bold),
                 }),
            band(QStringLiteral("OpombeDobavitelja"), 10,
                 {
                     field(0, 1, 190, 4, textOf(d.partnerRemarks1), QStringLiteral("@s80")),
                     field(0, 5, 190, 4, textOf(d.partnerRemarks2), QStringLiteral("@s80")),
                 }),
            band(QStringLiteral("Opomba"), 22, lineFields(d.note, 5, 190, QStringLiteral("@s100"))),
        });
    // The page number field here is wider and of the other kind than the note's plain number,
    // which is why the caption before it is shorter.
    l.pageFooter =
        band(QStringLiteral("Noga"), 6, {text(150, 1, 12, 4, QStringLiteral("Stran:")), pageNumber(162, 1, 28, 4)});
    return l;
}

// Prints the buy-out. In contrast to the note, the totals are complete before the first line
// prints, because they are derived from all the lines together and not added up along the way.
PassOutcome printBuyout(ReportControl& control, const FirmLines& firm, const ReceiptPrintCall& call)
{
    return withReceipt(control, call, true, [&](const ReceiptPrintData& d) {
        std::vector<invoices::PurchaseLine> lines;
        for (const ReceiptPrintLine& l : d.lines)
            lines.push_back(l.amounts);
        // `totals` is const but still has to outlive the layout, which refers to it until the
        // writer has finished.
        const BuyoutTotals totals = buyoutTotals(lines, call.buyoutRate);
        BuyoutRow row;
        ReportWriter& writer = control.begin(buyoutLayout(firm, d, call, row, totals));
        const bool printed = printLines(control, d, [&](const ReceiptPrintLine& l) {
            row.line = &l;
            // This value serves the line alone; the totals at the bottom come from buyoutTotals
            // and do not depend on it.
            row.value = (l.quantity * l.purchasePrice).rounded(4);
            writer.print(u"Vrstica");
        });
        if (!printed)
            return PassOutcome::Cancelled;
        writer.print(u"Skupaj");
        if (call.sellerRemarks)
            writer.print(u"OpombeDobavitelja");
        // Printed without looking at its content, so an empty note still takes its 22 mm, whereas
        // printNote leaves the band out.
        writer.print(u"Opomba");
        writer.finish();
        return PassOutcome::Completed;
    });
}

// Prints the labels of a receipt line by line onto sheets. A receipt without lines is let through
// here, so the sheet is opened and finished without a label; only a receipt that does not exist
// ends before that.
PassOutcome printReceiptLabelPages(ReportControl& control, const ReceiptPrintCall& call)
{
    return withReceipt(control, call, false, [&](const ReceiptPrintData& d) {
        // The row and column of the call are turned into blank labels at the start, so that a
        // partly used sheet can be put in again.
        products::LabelSheet sheet(control, call.sheet, products::enteredBlanks(call.sheet, call.row, call.column));
        qint64 done = 0;
        for (const ReceiptPrintLine& l : d.lines) {
            const std::int64_t count = receiptLabelCount(l.quantity, call.oneEach);
            // The count is tested first, so a line without labels never calls add. A false from
            // add ends the pass as cancelled.
            if (count > 0 && !sheet.add(receiptLabel(l, d.number, d.date, call), count))
                return PassOutcome::Cancelled;
            // Progress counts receipt lines and not labels, and skipped lines count too; otherwise
            // the thermometer would stop short of its end.
            control.progress(++done, qint64(d.lines.size()));
        }
        sheet.finish();
        return PassOutcome::Completed;
    });
}

// Names every file that readReceiptPrint and readLines reach through the data context. All three
// reports share the list because they share the reading; a lookup in a further file needs its name
// added here.
const QStringList kOpens = {QStringLiteral("DOKUMENT"), QStringLiteral("DOKPROME"), QStringLiteral("ARTIKLI"),
                            QStringLiteral("SFPARTN"),  QStringLiteral("SFPTT"),    QStringLiteral("SFENOTE"),
                            QStringLiteral("SFVRPROM"), QStringLiteral("SFPRODAJ"), QStringLiteral("SFOPOMBE"),
                            QStringLiteral("SFPARRA")};

}  // namespace

// Builds the report for a note or an opening; nothing is read until the print closure runs.
ReportProcedure izpisNabaveVele(const ReceiptPrintCall& call)
{
    ReportProcedure r;
    r.procedure = receiptprint::kNoteReport;
    r.title = call.mode == ReceiptPrintMode::Opening ? QStringLiteral("Otvoritev") : QStringLiteral("Prevzemnica");
    // Keeps the number of copies between 1 and 9: a call with 0 prints one, a call with 12 prints
    // nine.
    r.copies = std::clamp(call.copies, 1, 9);
    r.reads = PassReads::OneState;
    r.opens = kOpens;
    // The firm's lines are built now and the call is copied, so the closure refers to nothing that
    // ends with this function and can be run again for another pass.
    r.print = [firm = FirmLines::fromGlobals(), call](ReportControl& control) {
        return printNote(control, firm, call);
    };
    return r;
}

// Builds the buy-out report in the same way as the note. The number of copies in the call is not
// used here, so the procedure keeps its default.
ReportProcedure izpisNabaveOdkupa(const ReceiptPrintCall& call)
{
    ReportProcedure r;
    r.procedure = receiptprint::kBuyoutReport;
    r.title = QStringLiteral("Odkup");
    r.reads = PassReads::OneState;
    r.opens = kOpens;
    r.print = [firm = FirmLines::fromGlobals(), call](ReportControl& control) {
        return printBuyout(control, firm, call);
    };
    return r;
}

// Builds the label report. The kind of sheet decides the procedure name, and
// printReceiptLabelPages reads the same kind from the copied call. No firm lines are captured, as
// labels have no page heading.
ReportProcedure izpisNalepkNabave(const ReceiptPrintCall& call)
{
    ReportProcedure r;
    const bool small = call.sheet == products::LabelSheetKind::Small;
    r.procedure = small ? receiptprint::kSmallLabels : receiptprint::kLabels;
    r.title = QStringLiteral("IZPIS NALEPK");  // the labels print no title of their own
    r.printerTitle = receiptprint::kPrinterTitle;
    r.progress = ProgressTexts{.title = QStringLiteral("Progress...")};
    r.noticeIcon = platform::MessageIcon::Information;
    r.reads = PassReads::OneState;
    r.opens = kOpens;
    r.print = [call](ReportControl& control) { return printReceiptLabelPages(control, call); };
    return r;
}

// Picks the document by mode: Buyout has its own report, while Note and Opening share one and
// differ in their titles.
ReportProcedure receiptDocumentReport(const ReceiptPrintCall& call)
{
    return call.mode == ReceiptPrintMode::Buyout ? izpisNabaveOdkupa(call) : izpisNabaveVele(call);
}

// Asks for the printer first and then runs the label report. `done` is optional and is told about
// a cancelled choice; once the report runs, it is handed on to runReport.
void printReceiptLabels(platform::ui::WindowContext& context, const ReceiptPrintCall& call,
                        platform::ui::Continuation done)
{
    const std::optional<platform::PrinterChoice> printer = platform::MessageService::current().choosePrinter(
        platform::PrinterRequest{receiptprint::kPrinterTitle, QString(), 1, 0, context.window});
    // Without a printer nothing has been built or read yet, so leaving here needs no tidying up
    // beyond telling the caller.
    if (!printer) {
        if (done)
            done(platform::ui::Response::Cancelled);
        return;
    }
    ReportProcedure report = izpisNalepkNabave(call);
    // The copies come from the printer dialog and not from the call. They are raised to at least
    // 1, so a dialog that returns 0 still prints; there is no upper limit as there is for the
    // note.
    report.copies = std::max(1, printer->copies);
    runReport(context, {}, std::move(report), std::move(done), context.settings);
}

}  // namespace purchasing
