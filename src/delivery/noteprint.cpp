/*
 * Turns one delivery note into printed pages and hands them to a preview, a printer or a PDF file.
 * The entry points at the end share one runner, which takes a snapshot of the settings, builds a
 * report procedure and picks a presenter. When the report runs, its print callback reads the
 * records of the note, values the lines, and prints named bands whose fields read a common set of
 * local values, so each value must be set before its band is printed. The finished pages then go
 * to the presenter, which shows, prints or writes them. PDF output goes through a temporary file
 * that is renamed into place.
 */
#include "delivery/noteprint.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "invoices/amounts.h"
#include "platform/config/paths.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/report/render.h"
#include "platform/services/messages.h"
#include "platform/services/printermodule.h"
#include "platform/services/qtmessageservice.h"
#include "shell/globals.h"

namespace delivery {

using namespace platform::report;
using namespace shell::documentprint;
namespace db = platform::data;
namespace ui = platform::ui;

// Copies the global settings into a value of its own, so the report callback can keep them without
// reading the globals again. The firm's texts are filled first through the base part. The switches
// count as on only when the global equals 1; 0 or 2 both mean off.
NotePrintSettings NotePrintSettings::fromGlobals()
{
    const shell::Globals& g = shell::globals();
    NotePrintSettings s{FirmPrintTexts::fromGlobals()};
    s.zavezanec = g.ZavezanecFirme;
    s.infoKolicina = g.IZPISINFOKOLICINE == 1;
    s.zakljucnica = g.IZPISZAKLJUCNICA == 1;
    s.tekstTovorniList = g.TEKSTTOVORNILIST;
    s.stroskovnaMesta = g.UPORABASTRM == 1;
    s.pdfFolder = g.IMENIKPDFIZPISOV;
    return s;
}

namespace {

// --- the records of one note --------------------------------------------------------

struct NoteRecords {
    explicit NoteRecords(Record header) : note(std::move(header)) {}
    Record note;
    std::vector<Record> lines;
    // Lookups that may find nothing. printNote does not stop when one is absent: it hands the
    // optional itself to textOf, and only costCentre is tested before use.
    std::optional<Record> partner, post, kind, unit, seller, costCentre, text, firm;
    // Runs parallel to lines: products[i] belongs to lines[i], so the two must grow in step.
    std::vector<std::optional<Record>> products;  // per line
};

// Reads the note, its lines and every record the print shows.
std::optional<NoteRecords> readNote(PassControl& control, const NotePrintOptions& options, NoteLayout layout,
                                    const NotePrintSettings& settings, ReadEnd& end)
{
    db::DataContext& data = control.data();
    const NoteId& id = options.note;
    // The identity lambda keeps each line as a plain record, because the amounts and the printed
    // fields are both taken from it later. When nothing comes back, end tells the caller why, and
    // printNote turns it into the outcome of the pass.
    auto read = readPassDocument(control, id, end, [](const Record& line) { return line; });
    if (!read)
        return std::nullopt;  // no note (nothing to print), cancelled or failed
    NoteRecords r(std::move(read->header));
    r.lines = std::move(read->lines);

    // The order matters here: the post is looked up from the partner just read, so the partner has
    // to come first.
    r.partner = readPartner(data, r.note.integer(u"PARTNER"));
    r.post = readPost(data, r.partner);
    r.kind = readKind(data, id.vrstaProdaje, id.oznakaDokumenta, id.vrstaPrometa);
    r.unit = readUnit(data, options.issuingUnit);
    r.seller = readSalesman(data, r.note.integer(u"REFERENT"));
    // Read only where it can be printed: the purchase-price layout has no field for the cost
    // centre. The lambda fills the key field of the record that readRecord then looks up.
    if (settings.stroskovnaMesta && layout == NoteLayout::Wholesale)
        r.costCentre = readRecord(data, u"SFSTRM", u"SFSTRM:STRMKLJUC", [&](Record& k) {
            k.setInteger(u"STROSKOVNOMESTOSIFRA", r.note.integer(u"STROSKOVNOMESTOSIFRA"));
        });
    r.text = readStandardNote(data, id.vrstaPrometa, options.standardText);
    r.firm = readFirm(data, settings.sifraFirme);
    // Pushes one entry for every line, found or not, which keeps the indexes equal to those of
    // r.lines. Skipping a line without a product would shift the catalogue number and origin of
    // all later lines.
    for (const Record& line : r.lines)
        r.products.push_back(readProduct(data, line.text(u"EAN")));
    return r;
}

// --- the texts ------------------------------------------------------------------------

// The firm's block and the page footer.
struct FirmTexts {
    QString name, address, phone, fax, mail, vat, footer1, footer2;
};

FirmTexts firmTexts(const NotePrintSettings& s, const std::optional<Record>& firm, NoteLayout layout)
{
    FirmTexts t;
    const FirmHeading heading = firmHeading(s);
    t.name = heading.name;
    t.address = heading.address;
    // The second number decides between the singular and the plural caption. With telefon2 blank
    // the text is "Telefon: " and the first number; otherwise both numbers follow "Telefoni: ",
    // separated by a comma.
    t.phone = clipped(s.telefon2).isEmpty()
                  ? QStringLiteral("Telefon: ") + s.telefon1
                  : QStringLiteral("Telefoni: ") + clipped(s.telefon1) + QStringLiteral(", ") + clipped(s.telefon2);
    const bool purchase = layout == NoteLayout::PurchasePrices;
    // The purchase-price layout prints the caption even without a fax number, while the wholesale
    // layout leaves the whole row empty.
    t.fax = purchase || !clipped(s.telefaks).isEmpty() ? QStringLiteral("Faks: ") + s.telefaks : QString();
    t.mail = QStringLiteral("E-naslov: ") + clipped(s.email) + QStringLiteral(", Internet: ") + s.splet;
    const QString number = QString::number(s.davcnaStevilka);
    // Three wordings for the same number: the purchase-price layout uses the SI form whatever the
    // firm's status, the wholesale one uses it only when zavezanec is "D", and otherwise prints
    // the bare tax number with the statement that the firm is not liable for VAT.
    if (purchase)
        t.vat = QStringLiteral("Ident.štev. za DDV: SI") + number;
    else if (s.zavezanec == u"D")
        t.vat = QStringLiteral("Ident. štev. za DDV:  SI") + number + QStringLiteral("   Zavezanec: DA");
    else
        t.vat = QStringLiteral("DŠ:  ") + number + QStringLiteral("   Nismo zavezanci za DDV");

    const FirmFooter footer = firmFooter(
        s, firm,
        {.capitalCaption = QStringLiteral(", osnovni kapital "), .trimCapital = false, .beforeCurrency = QString()});
    t.footer1 = footer.line1;
    t.footer2 = footer.line2;
    return t;
}

// The order or contract date: stored as a day number in text form.
QString orderDate(const QString& stored)
{
    // Text that is not a whole number above 0 is printed as it stands, only trimmed. So "80000"
    // goes through printedDay as day number 80000, while "12/A" and "0" come out unchanged.
    bool ok = false;
    const long long day = clipped(stored).trimmed().toLongLong(&ok);
    return ok && day > 0 ? printedDay(platform::DayNumber(day)) : clipped(stored).trimmed();
}

// --- the layout -------------------------------------------------------------------------

// Everything the bands print, set before each band prints.
struct Locals {
    // The layout is built from these members before most of them have a value, and its fields read
    // them when a band prints. The object must therefore stay in place, neither moved nor copied,
    // until the writer has finished. A member that is not reset keeps its value for the next band
    // that shows it.
    FirmTexts firm;
    QString logo;
    // issuing unit, customer and document
    QString unitName, unitAddress, unitPhone, unitFax, unitMail;
    QString customer1, customer2, customer3, customerStreet, customerTown, customerTax, costCentre;
    QString title, number, placeDate;
    // line
    db::Value position, ean, name, unitOfMeasure;
    Decimal quantity, price, rate, vat, discount, netPrice, discountAmount, net, difference;
    QString obr, catalogue, origin;
    // totals
    Decimal sumBeforeDiscount, sumDiscount, sumGross, sumDifference, payable, izravnava, totalQuantity;
    QString valueLabel;
    // recap entry
    QString reverseLabel;
    // Overwritten for every VAT group; one DDVSKUPAJ band prints them before the next group takes
    // their place.
    Decimal reverseRate, reverseBase, reverseVat, shownRate, shownBase, groupVat;
    QString explanation1, explanation2;
    // closing bands
    QString orderLine, remark1, remark2, remark3;
    std::array<QString, 6> standard;
    QString transport, weight, registration, volume;
    QString seller, izdal, prevzel;
};

// Pictures of the layout.
const char* const kMoney4 = "@n-15`4B";      // 4 decimals, comma, points, minus, blank 0
const char* const kMoney4Zero = "@n-15`4";   // the same, printed also when 0
const char* const kMoney2 = "@n-15`2B";      // 2 decimals, comma, points, minus, blank 0
const char* const kMoney2Zero = "@n-15`2";   // the same, printed also when 0
const char* const kPlain2 = "@n-_12`2B";     // 2 decimals, comma, minus, blank 0
const char* const kPlain2Zero = "@n-_12`2";  // the same, printed also when 0
const char* const kQuantity = "@n-_14`3B";   // 3 decimals, comma, minus, blank 0
const char* const kRate = "@n_6`2~ %~";      // 2 decimals, " %", also 0
// As kRate, but a 0 rate prints nothing.
const char* const kRateBlank = "@n_6`2~ %~B";
// Also blank at 0, and unlike the two rate pictures it has room for a minus sign.
const char* const kPercent = "@n-_7`2~ %~B";

// Builds the page description once per print. Field contents follow the locals as they change, but
// captions, columns and band heights are fixed here from the options and the layout, so a later
// change to an option has no effect. Positions inside a band are relative to that band, on a
// printing width of 190.
ReportLayout noteLayout(Locals& l, const NotePrintOptions& o, const NotePrintSettings& s, NoteLayout layout)
{
    const bool purchase = layout == NoteLayout::PurchasePrices;
    const bool prices = o.withPrices();
    const ReportFont bold{.bold = true};
    ReportLayout r = uprightA4();

    // GLAVAIZPIS: the firm's name across the page, its block under it beside the logo, the
    // issuing unit's at the right
    // clang-format off
    std::vector<ReportItem> header = titledBlock({0, 190}, l.firm.name, "@s82", {32, 7, 90, 4.5}, {
        {l.firm.address, "@s72"}, {l.firm.phone, "@s52"}, {l.firm.fax, "@s27"}, {l.firm.mail, "@s82"},
        {l.firm.vat, "@s60"}});
    append(header, textBlock(125, 7, 65, 4.5, {
        {l.unitName, "@s60"}, {l.unitAddress, "@s82"}, {l.unitPhone, "@s29"}, {l.unitFax, "@s26"},
        {l.unitMail, "@s40"}}, true));
    closeHeading(header, 31, {0, 7, 30, 22}, l.logo);

    // LEVOOKNO: the customer at the left, the document at the right
    std::vector<ReportItem> customer = textBlock(0, 0, 105, 4.5, {
        {l.customer1, "@s60"}, {l.customer2, "@s60"}, {l.customer3, "@s60"}, {l.customerStreet, "@s60"},
        {l.customerTown, "@s70"}}, true);
    append(customer, titledBlock({120, 70}, l.title, "@s40", {120, 7, 70, 4.5},
                                 {{l.number, "@s30"}, {l.placeDate, "@s60"}}));
    // clang-format on
    if (!purchase) {
        // These continue the customer block below its five rows of 4.5: 5 x 4.5 = 22.5 for the tax
        // number and 6 x 4.5 = 27 for the cost centre. The band is 33 high, so both rows fit.
        customer.push_back(field(0, 22.5, 105, 4.5, shown(l.customerTax), "@s60"));
        customer.push_back(field(0, 27, 105, 4.5, shown(l.costCentre), "@s80"));
    }

    // OPISPOZICIJ and DETAIL: the price columns of the second row
    const Column cObr{0, 7}, cQty{7, 20}, cEm{28, 10}, cPrice{38, 24}, cRate{62, 13}, cVat{75, 17}, cDisc{92, 15},
        cNetPrice{107, 24}, cDiscAmount{131, 24}, cNet{155, 35};
    // A price's caption prints only on a print with prices.
    auto priced = [prices](const char* caption) { return prices ? QString::fromUtf8(caption) : QString(); };
    std::vector<ReportItem> headings;
    std::vector<ReportItem> detail;
    // clang-format off
    addColumns(headings, detail, {
        {0, 0, 8, QStringLiteral("Poz."), shown(l.position), "@n3", Align::Right, 0, true},
        {9, 0, 26, QStringLiteral("EAN koda"), shown(l.ean), "@s13"},
        {36, 0, 118, QStringLiteral("Naziv izdelka"), shown(l.name), "@s60", Align::Left, 80},
        {cObr.x, 4.5, cObr.width, {}, shown(l.obr), "@s3"},
        {cQty.x, 4.5, cQty.width, QStringLiteral("Količina"), shown(l.quantity), kQuantity, Align::Right},
        {cEm.x + 1, 4.5, cEm.width, QStringLiteral("Em"), shown(l.unitOfMeasure), "@s5"}});
    headings.push_back(line(0, 10, 190, 10));
    // The middle columns differ by layout: purchase prices have no VAT amount, discount amount or
    // price difference. In the wholesale layout the difference shares the cNet column with the net
    // value, one row higher; without the option l.difference stays 0, which kPlain2 prints as
    // blank.
    if (purchase)
        addColumns(headings, detail, {
            {cPrice.x, 4.5, cPrice.width, priced("Nabavna cena"), shown(l.price), kMoney4, Align::Right},
            {cRate.x, 4.5, cRate.width, QStringLiteral("DDV"), shown(l.rate), kRateBlank, Align::Right},
            {cDisc.x, 4.5, cDisc.width, priced("Popust"), shown(l.discount), kPercent, Align::Right},
            {cNetPrice.x, 4.5, cNetPrice.width, QStringLiteral("Neto prod.cena"), shown(l.netPrice), kMoney4,
             Align::Right},
            {cNet.x, 4.5, cNet.width, priced("Nabavna vrednost"), shown(l.net), kMoney4, Align::Right}});
    else
        addColumns(headings, detail, {
            {cRate.x, 0, cRate.width + cVat.width, QStringLiteral("DDV"), {}, {}, Align::Centre},
            {cNet.x, 0, cNet.width,
             o.priceDifference ? std::optional(QStringLiteral("Razlika v ceni")) : std::nullopt,
             shown(l.difference), kPlain2, Align::Right},
            {cPrice.x, 4.5, cPrice.width, priced("Cena brez DDV"), shown(l.price), kMoney4, Align::Right},
            {cRate.x, 4.5, cRate.width, priced("  %  "), shown(l.rate), kRate, Align::Right},
            {cVat.x, 4.5, cVat.width, QStringLiteral("znesek"), shown(l.vat), kPlain2Zero, Align::Right},
            {cDisc.x, 4.5, cDisc.width, priced("Pop. %"), shown(l.discount), kPercent, Align::Right},
            {cNetPrice.x, 4.5, cNetPrice.width, QStringLiteral("Neto prod.cena"), shown(l.netPrice), kMoney4,
             Align::Right},
            {cDiscAmount.x, 4.5, cDiscAmount.width, QStringLiteral("Znes.popusta"), shown(l.discountAmount), kMoney4,
             Align::Right},
            {cNet.x, 4.5, cNet.width, priced("Vred. brez DDV"), shown(l.net), kMoney4Zero, Align::Right}});
    // clang-format on

    // VSOTA1
    std::vector<ReportItem> sums = {
        line(0, 0.5, 190, 0.5),
        text(100, 1, 60, 4.5, QString::fromUtf8(purchase ? "SKUPAJ NABAVNA VREDNOST :" : "Skupaj brez DDV :")).right(),
        field(160, 1, 30, 4.5, shown(l.sumBeforeDiscount), purchase ? kMoney2 : kMoney2Zero).right(),
        text(100, 5.5, 60, 4.5, QString::fromUtf8(purchase ? "Znesek popusta:" : "Znesek popustov :")).right(),
        field(160, 5.5, 30, 4.5, shown(l.sumDiscount), kMoney2).right(),
    };

    // SKUPAJ
    std::vector<ReportItem> total;
    // The total quantity belongs to the SKUPAJ band, and printNote prints that band only with
    // prices, so this setting alone does not bring it onto a quantities-only print.
    if (s.infoKolicina) {
        total.push_back(field(0, 0, 22, 4.5, shown(l.totalQuantity), kQuantity).right());
        total.push_back(text(23, 0, 25, 4.5, QString::fromUtf8("info. količina")));
    }
    total.push_back(text(100, 4.5, 60, 4.5, QStringLiteral("   Izravnava :")).right());
    total.push_back(field(160, 4.5, 30, 4.5, shown(l.izravnava), kPlain2).right());
    total.push_back(line(0, 9.5, 190, 9.5));
    // The rows for the gross value, the payable amount and the reverse-charge explanation exist
    // only in the wholesale layout. That is why the band is 20 high there and 10.5 at purchase
    // prices, where the content ends with the rule at 9.5.
    if (!purchase) {
        total.push_back(field(92, 0, 48, 4.5, shown(l.valueLabel), "@s40").right());
        total.push_back(field(140, 0, 20, 4.5, shown(l.sumDifference), kPlain2).right());
        total.push_back(field(160, 0, 30, 4.5, shown(l.sumGross), kMoney2).right());
        total.push_back(field(0, 10, 100, 4.5, shown(l.explanation1), "@s60"));
        total.push_back(text(100, 10, 60, 4.5, QStringLiteral("SKUPAJ v EUR :")).right().inFont(bold));
        total.push_back(field(160, 10, 30, 4.5, shown(l.payable), kMoney2Zero).right().inFont(bold));
        total.push_back(field(0, 14.5, 120, 4.5, shown(l.explanation2), "@s60"));
    }

    // ZAKLJUCEK1: the standard text
    std::vector<ReportItem> standard;
    // Six rows of 4.5 take 27 of the band's 27.5. The count must match the size of
    // Locals::standard and the loop that fills it in printNote.
    for (int i = 0; i < 6; ++i)
        standard.push_back(field(0, 4.5 * i, 190, 4.5, shown(l.standard[std::size_t(i)]), "@s140"));

    // ZAKLJUCEK2: the signatures
    std::vector<ReportItem> signatures;
    const char* const captions[] = {"Blago razknjižil(a) - podpis in datum", "Blago izdal(a) iz skl. - podpis in datum",
                                    "Blago prevzel(a) - tiskano in podpis:"};
    // Pointers, so that shown receives the members of Locals themselves. Copies made here would be
    // empty, because the names are filled in only after the layout exists.
    const QString* const names[] = {&l.seller, &l.izdal, &l.prevzel};
    // Three blocks at x = 0, 64 and 128, each 62 wide, so the last one ends exactly at 190. The
    // signing rule is 60 long, which leaves a gap between neighbours.
    for (int i = 0; i < 3; ++i) {
        const double x = 64.0 * i;
        signatures.push_back(text(x, 4, 62, 4.5, QString::fromUtf8(captions[i])));
        signatures.push_back(field(x, 9, 62, 4.5, shown(*names[i]), "@s30"));
        signatures.push_back(line(x, 19, x + 60, 19));
    }

    // printNote selects bands by these names, so a name changed here must be changed in its print
    // calls as well. A band appears as often as it is printed there: DETAIL once per line,
    // DDVSKUPAJ once per VAT group, others once or not at all.
    r.details = {
        band(QStringLiteral("GLAVAIZPIS"), 33, std::move(header)),
        band(QStringLiteral("LEVOOKNO"), 33, std::move(customer)),
        band(QStringLiteral("OPISPOZICIJ"), 11, std::move(headings)),
        band(QStringLiteral("DETAIL"), 9.5, std::move(detail)),
        band(QStringLiteral("DETAIL1"), 4.5, {field(36, 0, 60, 4.5, shown(l.catalogue), "@s30"),
                                              field(100, 0, 20, 4.5, shown(l.origin), "@s5")}),
        band(QStringLiteral("VSOTA1"), 11, std::move(sums)),
        band(QStringLiteral("DDVSKUPAJ"), 4.5,
             {field(0, 0, 25, 4.5, shown(l.reverseLabel), "@s16"),
              field(25, 0, 14, 4.5, shown(l.reverseRate), kRateBlank).right(),
              field(39, 0, 22, 4.5, shown(l.reverseBase), kPlain2).right(),
              field(61, 0, 22, 4.5, shown(l.reverseVat), kPlain2).right(),
              text(90, 0, 45, 4.5, QStringLiteral("Osnova  in  znesek DDV :")).right(),
              field(135, 0, 13, 4.5, shown(l.shownRate), kRate).right(),
              field(148, 0, 21, 4.5, shown(l.shownBase), kPlain2Zero).right(),
              field(169, 0, 21, 4.5, shown(l.groupVat), kPlain2Zero).right()}),
        band(QStringLiteral("SKUPAJ"), purchase ? 10.5 : 20, std::move(total)),
        band(QStringLiteral("ZAKLJUCEKNAROCILNICA"), 6, {field(0, 1, 190, 4.5, shown(l.orderLine), "@s80")}),
        band(QStringLiteral("OPOMBEDOK"), 14.5, {field(0, 0.5, 190, 4.5, shown(l.remark1), "@s140"),
                                                 field(0, 5, 190, 4.5, shown(l.remark2), "@s140"),
                                                 field(0, 9.5, 190, 4.5, shown(l.remark3), "@s140")}),
        band(QStringLiteral("ZAKLJUCEK1"), 27.5, std::move(standard)),
        band(QStringLiteral("ZAKLJUCEK3"), 10, {field(0, 0.5, 95, 4.5, shown(l.transport), "@s60"),
                                                field(100, 0.5, 90, 4.5, shown(l.weight), "@s60"),
                                                field(0, 5, 95, 4.5, shown(l.registration), "@s60"),
                                                field(100, 5, 90, 4.5, shown(l.volume), "@s60")}),
        band(QStringLiteral("ZAKLJUCEK2"), 21, std::move(signatures)),
    };
    r.pageFooter = band(QStringLiteral("NOGA"), 11, {
        line(0, 0.5, 190, 0.5),
        field(0, 1, 160, 4, shown(l.firm.footer1), "@s200").inFont({.points = 7}),
        field(0, 5.5, 160, 4, shown(l.firm.footer2), "@s200").inFont({.points = 7}),
        text(162, 1, 10, 4, QStringLiteral("Stran:")),
        (purchase ? pageNumber(172, 1, 18, 4) : plainPageNumber(172, 1, 18, 4)).right(),
    });
    return r;
}

// True as soon as one text holds something other than white space. It takes pointers so that no
// strings are copied into the list.
bool anyText(std::initializer_list<const QString*> texts)
{
    return std::any_of(texts.begin(), texts.end(), [](const QString* t) { return !t->trimmed().isEmpty(); });
}

// Runs one pass: reads, values, then prints the bands from top to bottom. The order of the print
// calls is the order on paper, and the locals for a band are set just before it. A failed or
// cancelled read ends with the outcome taken from the read, and a cancel between lines ends the
// pass without finishing the writer.
PassOutcome printNote(ReportControl& control, const NotePrintOptions& o, const NotePrintSettings& s,
                      NoteLayout layout)
{
    // Starts as Failed, so a read that ends without setting a reason is not taken for a success.
    ReadEnd end = ReadEnd::Failed;
    const std::optional<NoteRecords> read = readNote(control, o, layout, s, end);
    if (!read)
        return passOutcome(end);
    const NoteRecords& r = *read;
    // Leaves before control.begin, so a note without lines starts no layout and prints no heading.
    if (r.lines.empty())
        return PassOutcome::Completed;  // nothing to print

    const bool purchase = layout == NoteLayout::PurchasePrices;
    const bool prices = o.withPrices();
    Locals l;
    l.firm = firmTexts(s, r.firm, layout);
    l.logo = textOf(r.firm, u"LOGOTIPZIG");
    ReportWriter& writer = control.begin(noteLayout(l, o, s, layout));

    // The values of the lines and the totals: one routine with every other document
    // print. The purchase-price layout values the lines at their cost price.
    std::vector<invoices::AmountLine> amountLines;
    // Gives amountLines the same order and length as r.lines, since the loop below uses one index
    // for the record, its input amounts and its calculated values. The cost price has to replace
    // the price before documentAmounts runs; replaced later, the line values and totals would
    // still be at sale prices.
    for (const Record& line : r.lines) {
        invoices::AmountLine a = invoices::AmountLine::fromRecord(line);
        if (purchase)
            a.price = a.costPrice;
        amountLines.push_back(a);
    }
    const invoices::DocumentAmounts amounts = invoices::documentAmounts(amountLines);

    // Issuing unit, customer and document.
    l.unitName = textOf(r.unit, u"NAZIV");
    l.unitAddress = textOf(r.unit, u"NASLOVENOTE") + QStringLiteral(", ") + textOf(r.unit, u"KRAJENOTE");
    l.unitPhone = QStringLiteral("Telefon: ") + textOf(r.unit, u"TELEFON");
    l.unitFax = QStringLiteral("Faks: ") + textOf(r.unit, u"TELEFAX");
    l.unitMail = QStringLiteral("E-naslov: ") + textOf(r.unit, u"E_MAIL");
    l.customer1 = textOf(r.partner, u"NAZIV");
    l.customer2 = textOf(r.partner, u"NAZIV2");
    l.customer3 = textOf(r.partner, u"NAZIV3");
    l.customerStreet = textOf(r.partner, u"NASLOV");
    l.customerTown = textOf(r.partner, u"POSTNASTEVILKA") + QStringLiteral("    ") + textOf(r.post, u"NAZIVPOSTE");
    // A partner marked "D" gets the identification number with the country code in front; any
    // other value, including a blank one, gets the plain tax number.
    if (textOf(r.partner, u"DDV") == u"D")
        l.customerTax = QStringLiteral("Ident. štev.:  ") + textOf(r.partner, u"DRZAVAOZNAKA") +
                        textOf(r.partner, u"DAVCNASTEVILKA");
    else
        l.customerTax = QStringLiteral("Davčna štev. kupca: ") + textOf(r.partner, u"DAVCNASTEVILKA");
    // Filled only when the record was found; otherwise the row stays empty, without a stray
    // "STRM:" caption.
    if (r.costCentre)
        l.costCentre = QStringLiteral("STRM: ") + QString::number(r.note.integer(u"STROSKOVNOMESTOSIFRA")) +
                       QStringLiteral(" - ") + textOf(r.costCentre, u"NAZIVSTROSKOVNEGAMESTA");
    l.title = textOf(r.kind, u"NAZIVDOKUMENTA");
    l.number = QStringLiteral("Številka: ") + QString::number(o.note.stevilkaDokumenta);
    l.placeDate = textOf(r.unit, u"KRAJENOTE") + QStringLiteral(", ") + printedDay(r.note.day(u"DATUMDOKUMENTA"));

    writer.print(u"GLAVAIZPIS");
    writer.print(u"LEVOOKNO");
    writer.print(u"OPISPOZICIJ");

    const qint64 count = qint64(r.lines.size());
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
        // Checked before each line, so a cancel takes effect after at most the current line.
        if (control.cancelled())
            return PassOutcome::Cancelled;
        const Record& line = r.lines[i];
        const invoices::AmountLine& a = amountLines[i];
        const invoices::LineValues& v = amounts.lines[i];
        l.position = line.value(u"POSTAVKADOKUMENTA");
        l.ean = line.value(u"EAN");
        l.name = line.value(u"NAZIV");
        l.unitOfMeasure = db::Value(clipped(line.text(u"NAZIVEM")).left(5));
        l.quantity = a.quantity;
        // Added up for every line, whatever its unit of measure, and also on a print without
        // prices.
        l.totalQuantity += a.quantity;
        // Marks a line under reverse charge. The legend for "###" is printed in the SKUPAJ band,
        // through explanation1.
        l.obr = a.reverseRate.isZero() ? QString() : QStringLiteral("###");
        // Purchase-price prints show their values whatever the price option says. When this is
        // false the amounts become 0 rather than being skipped, so no value of the previous line
        // remains in the shared locals.
        const bool priced = purchase || prices;
        l.price = priced ? a.price : Decimal();
        // A line without an ordinary rate shows its reverse-charge rate instead: with rate 0 and
        // reverseRate 22 the column shows 22 %, beside the "###" mark.
        l.rate = priced ? (a.rate.isZero() ? a.reverseRate : a.rate) : Decimal();
        l.discount = priced ? a.discount : Decimal();
        l.net = priced ? v.net : Decimal();
        l.vat = priced && !purchase ? v.vat : Decimal();
        l.discountAmount = priced && !purchase ? v.discount : Decimal();
        // The net unit price: of the sale price (also at purchase prices).
        const Decimal salePrice = purchase ? line.decimal(u"PRODAJNACENABREZDDV") : l.price;
        // The price after discount, to 4 decimals: 12.50 with a discount of 10 gives 12.50 x 90 /
        // 100 = 11.25.
        l.netPrice = (salePrice * (Decimal(100) - a.discount) / Decimal(100)).rounded(4);
        if (!purchase && o.priceDifference) {
            // From the line's own fields: printed with quantities only too.
            const Decimal sale = (a.price * a.quantity * (Decimal(100) - a.discount) / Decimal(100)).rounded(4);
            l.difference = (sale - a.quantity * a.costPrice).rounded(2);
            l.sumDifference += l.difference;
        }
        writer.print(u"DETAIL");
        // With either option on, the extra row follows every line, even when the product has
        // neither text. An option that is off leaves its half of the row empty.
        if (o.catalogue || o.origin) {
            const std::optional<Record>& product = r.products[i];
            l.catalogue = o.catalogue ? textOf(product, u"KATALOG") : QString();
            l.origin = o.origin ? textOf(product, u"POREKLOIZDELKA") : QString();
            writer.print(u"DETAIL1");
        }
        control.progress(qint64(i) + 1, count);
    }

    // The end of the lines.
    if (prices) {
        l.sumBeforeDiscount = amounts.beforeDiscount;
        l.sumDiscount = amounts.discount;
        writer.print(u"VSOTA1");
        l.izravnava = Decimal();
        if (!purchase) {
            l.sumGross = amounts.gross;
            l.payable = amounts.gross;
            // The print call must stay inside the loop: every group writes into the same locals,
            // so printing afterwards would show the last group only.
            for (const invoices::VatGroup& g : amounts.groups) {
                l.shownRate = g.shownRate();
                l.shownBase = g.shownBase();
                l.groupVat = g.vat;
                l.reverseRate = g.reverseRate;
                l.reverseBase = g.reverseBase;
                l.reverseVat = g.reverseVat;
                l.reverseLabel = g.isReverseCharge() ? QStringLiteral("Obr. dav. obv. :") : QString();
                writer.print(u"DDVSKUPAJ");
            }
            // Explains the "###" marks. Without reverse charge both texts stay empty, and their
            // rows in SKUPAJ show nothing.
            if (amounts.hasReverseCharge()) {
                l.explanation1 = QStringLiteral("### - DDV ni obračunan.");
                l.explanation2 = QStringLiteral("Obrnjena davčna obveznost po 76.a členu ZDDV-1 !");
            }
            l.valueLabel = o.priceDifference ? QStringLiteral(" Razlika v ceni / Vrednost z DDV :")
                                             : QStringLiteral(" Vrednost z DDV :");
        }
        writer.print(u"SKUPAJ");
    }

    const Record& n = r.note;
    // REGKAMIONA has two uses here: on the wholesale print it is the order or contract number,
    // with REGPRIKLOPNIKA as its date; at purchase prices the same fields are printed as the means
    // of transport in ZAKLJUCEK3.
    if (!purchase && !clipped(n.text(u"REGKAMIONA")).isEmpty()) {
        l.orderLine = QStringLiteral("Naročilnica/pogodba: ") + clipped(n.text(u"REGKAMIONA"));
        if (!clipped(n.text(u"REGPRIKLOPNIKA")).isEmpty())
            l.orderLine += QStringLiteral(" z dne: ") + orderDate(n.text(u"REGPRIKLOPNIKA"));
        writer.print(u"ZAKLJUCEKNAROCILNICA");
    }
    l.remark1 = clipped(n.text(u"OPOMBEDOKUMENTA1"));
    l.remark2 = clipped(n.text(u"OPOMBEDOKUMENTA2"));
    l.remark3 = clipped(n.text(u"OPOMBEDOKUMENTA3"));
    if (anyText({&l.remark1, &l.remark2, &l.remark3}))
        writer.print(u"OPOMBEDOK");
    // Rows 0 to 5 take the fields VRSTICA1 to VRSTICA6. One row with text is enough to print the
    // band, and blank rows within it keep their place.
    for (int i = 0; i < 6; ++i)
        l.standard[std::size_t(i)] = textOf(r.text, QStringLiteral("VRSTICA%1").arg(i + 1));
    if (std::any_of(l.standard.begin(), l.standard.end(), [](const QString& t) { return !t.trimmed().isEmpty(); }))
        writer.print(u"ZAKLJUCEK1");
    // Each caption is added only when its field has text, so no caption stands alone. The band
    // itself is printed whenever the setting is on, and takes up its height even if all four
    // fields are empty.
    if (s.zakljucnica) {
        if (!clipped(n.text(u"TOVORNILIST")).isEmpty())
            l.transport = s.tekstTovorniList + n.text(u"TOVORNILIST");
        if (!clipped(n.text(u"KUBATURA")).isEmpty())
            l.volume = QStringLiteral("Volumen pošiljke ") + n.text(u"KUBATURA");
        if (!clipped(n.text(u"TEZA")).isEmpty())
            l.weight = QStringLiteral("Teža pošiljke ") + n.text(u"TEZA");
        if (purchase && !clipped(n.text(u"REGKAMIONA")).isEmpty())
            l.registration = QStringLiteral("Prevozno sredstvo ") + n.text(u"REGKAMIONA") + u' ' +
                             orderDate(n.text(u"REGPRIKLOPNIKA"));
        writer.print(u"ZAKLJUCEK3");
    }
    l.seller = textOf(r.seller, u"IME");
    l.izdal = clipped(n.text(u"IZDAL"));
    l.prevzel = clipped(n.text(u"PREVZEL"));
    writer.print(u"ZAKLJUCEK2");
    writer.finish();  // the bands read the locals above
    return PassOutcome::Completed;
}

// Writes the PDF file, then names it; a failure is shown instead.
bool outputPdf(const PageModel& pages, const QString& file, QWidget* parent)
{
    return outputDocumentPdf(pages, file, noteprint::kPdfText, parent);
}

// Common path of the three entry points. It settles the destination, the file name and, for a
// wholesale preview, the printer before the report starts, then passes done on to runReport.
void runNotePrint(ui::WindowContext& context, const NotePrintOptions& options, NoteLayout layout, bool preview,
                  const QString& procedure, ui::Continuation done)
{
    const NotePrintSettings settings = NotePrintSettings::fromGlobals();
    ReportProcedure report = notePrintReport(layout, options, settings);
    // Replaces the name set by notePrintReport, which depends on the layout alone, so that
    // printing without a preview runs under its own procedure name.
    report.procedure = procedure;
    report.title = QStringLiteral("Dobavnica %1").arg(options.note.stevilkaDokumenta);
    // The PDF option counts for the wholesale layout only. An empty file name means "no PDF" from
    // here on, and notePresenter decides by it.
    const bool pdf = layout == NoteLayout::Wholesale && options.pdf;
    const QString file = pdf ? notePdfFile(settings.pdfFolder, *platform::currentPathMap(),
                                           options.note.stevilkaDokumenta)
                             : QString();
    // Preview wins over PDF as the destination, but the file name is still passed on: the output
    // command of the preview then writes that file instead of printing.
    report.destination = preview ? ReportDestination::Preview
                                 : (pdf ? ReportDestination::PdfFile : ReportDestination::Printer);
    report.pdfFile = file;
    std::optional<platform::PrinterChoice> printer;
    if (preview && layout == NoteLayout::Wholesale) {
        // The printer first: a cancel runs nothing; the preview then prints to it.
        printer = platform::MessageService::current().choosePrinter(platform::PrinterRequest{
            report.printerTitle, platform::programPrinter(), report.copies, 0, context.window});
        // No report has run yet, so there is nothing to undo. The caller still gets its answer,
        // provided it supplied a continuation.
        if (!printer) {
            if (done)
                done(ui::Response::Cancelled);
            return;
        }
        // The number chosen in the dialog replaces the one from the options and is raised to at
        // least 1. It has to be read here, before printer is moved into the presenter below.
        report.copies = std::max(1, printer->copies);
    }
    runReport(context, {}, std::move(report), notePresenter(file, std::move(printer)), std::move(done),
              context.settings);
}

}  // namespace

// Takes options and settings by value and moves them into the callback, which may run long after
// the caller's own objects are gone. The copies are read before that move; a count of 0 or less
// becomes 1.
ReportProcedure notePrintReport(NoteLayout layout, NotePrintOptions options, NotePrintSettings settings)
{
    ReportProcedure report;
    report.procedure = layout == NoteLayout::PurchasePrices ? noteprint::kKalo : noteprint::kVele;
    report.printerTitle = noteprint::kPrinterTitle;
    report.copies = std::max(1, options.copies);
    report.print = [options = std::move(options), settings = std::move(settings), layout](ReportControl& control) {
        return printNote(control, options, settings, layout);
    };
    return report;
}

QString notePdfFile(const QString& folderSetting, const platform::PathMap& paths, std::int32_t number)
{
    // Note 123 becomes DOB_123.PDF in the PDF folder.
    return documentPdfFile(folderSetting, paths, QStringLiteral("DOB_"), number);
}

QString documentPdfFile(const QString& folderSetting, const platform::PathMap& paths, const QString& prefix,
                        std::int32_t number)
{
    // The name depends only on prefix and number, so printing the same document again leads to the
    // same file. filePath only joins the parts and does not check that the folder exists.
    return QDir(pdfPrintsFolder(folderSetting, paths)).filePath(prefix + QString::number(number) + QStringLiteral(".PDF"));
}

// Tells the user about either result and returns whether the file was written, so callers need no
// message of their own. The success text comes from the caller, which lets other documents use
// their own wording.
bool outputDocumentPdf(const PageModel& pages, const QString& file, const QString& writtenText, QWidget* parent)
{
    QString error;
    if (!writeNotePdf(pages, file, &error)) {
        platform::showMessage(noteprint::kPdfFailedTitle,
                              noteprint::kPdfFailedText + file + QStringLiteral("||") + error,
                              platform::MessageIcon::Warning, {noteprint::kCloseButton}, 1, parent);
        return false;
    }
    platform::showMessage(noteprint::kPdfTitle, writtenText + file, platform::MessageIcon::Information,
                          {noteprint::kCloseButton}, 1, parent);
    return true;
}

// Writes to a temporary file first and renames it at the end, so a failure while writing leaves an
// existing PDF of that name untouched. On every early return the destructor of the temporary file
// removes what was written. error may be null.
bool writeNotePdf(const PageModel& pages, const QString& file, QString* error)
{
    const QFileInfo target(file);
    // Placed in the target's own folder, because a rename cannot move a file between file systems.
    // Qt replaces the XXXXXX with characters that make the name unique.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                             QStringLiteral(".XXXXXX"));
    if (!temporary.open()) {
        if (error)
            *error = temporary.errorString();
        return false;
    }
    // Closing keeps both the file and its name. writePdf gets only the name and opens the file
    // itself.
    temporary.close();
    QString reason;
    // The title is taken from the target, DOB_123 for DOB_123.PDF; the temporary name would
    // otherwise be the only one available to writePdf.
    if (!writePdf(pages, temporary.fileName(), target.completeBaseName(), &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    std::error_code failed;
    // This rename replaces an existing file, which QFile::rename refuses to do, so a repeated
    // print overwrites the earlier PDF. The error_code form reports a failure here instead of
    // throwing.
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(temporary.fileName()).toStdString()),
                            std::filesystem::path(QFile::encodeName(target.absoluteFilePath()).toStdString()), failed);
    if (failed) {
        if (error)
            *error = QString::fromLocal8Bit(failed.message());
        return false;
    }
    temporary.setAutoRemove(false);  // renamed: its name is gone
    return true;
}

// Returns a callback holding its own copies of the file name and the printer choice, since it runs
// only once the pages are ready. The printer choice matters for the preview alone; direct printing
// uses the values in the report.
Presenter notePresenter(QString pdfFile, std::optional<platform::PrinterChoice> printer)
{
    return [pdfFile, printer](const PageModel& pages, const ReportProcedure& report, QWidget* window,
                              ui::Continuation done) {
        if (report.destination == ReportDestination::Preview) {
            PreviewOptions preview{report.procedure, report.printerTitle, report.copies, report.previewZoom, {}};
            preview.title = report.title;
            preview.settings = report.previewSettings;
            // Decides what the output command of the preview does: a file name takes precedence
            // over a chosen printer. With neither, as in the purchase-price preview, output is
            // left unset.
            if (!pdfFile.isEmpty()) {
                preview.output = [pdfFile](const PageModel& shown, QWidget* parent) {
                    return outputPdf(shown, pdfFile, parent);
                };
            } else if (printer) {
                // Built now from the dialog's choice and captured by value, so the preview can
                // print with the same printer, page range and copies after this callback has
                // returned.
                const PrintJob job{report.procedure, printer->printerName, printer->copies, printer->fromPage,
                                   printer->toPage, printer->outputFile};
                preview.output = [job](const PageModel& shown, QWidget* parent) {
                    QString error;
                    if (printPages(shown, job, &error))
                        return true;
                    platform::showMessage(kNoticeTitle.toString(), u'|' + error + u'|', platform::MessageIcon::Warning,
                                          {QStringLiteral("OK")}, 1, parent);
                    return false;
                };
            }
            // done goes to the preview, so this branch must return without calling it.
            openPreview(window, pages, preview, done);
            return;
        }
        if (!pdfFile.isEmpty()) {
            // A failed write is reported as Cancelled; the user has already seen the reason in the
            // message from outputDocumentPdf.
            done(outputPdf(pages, pdfFile, window) ? ui::Response::Completed : ui::Response::Cancelled);
            return;
        }
        QString error;
        const bool printed = printPages(pages, {report.procedure, QString(), report.copies, 0, 0, QString()}, &error);
        if (!printed)
            platform::showMessage(kFailureTitle.toString(), u'|' + error + u'|', platform::MessageIcon::Warning,
                                  {QStringLiteral("OK")}, 1, window);
        // Called after the failure message, and as with the PDF a failed print counts as Cancelled
        // for the caller.
        done(printed ? ui::Response::Completed : ui::Response::Cancelled);
    };
}

// Wholesale note in a preview, after the user has chosen a printer.
void IzpisDobavnicaVele(ui::WindowContext& context, const NotePrintOptions& options, ui::Continuation done)
{
    runNotePrint(context, options, NoteLayout::Wholesale, true, noteprint::kVele, std::move(done));
}

// Wholesale note without a preview: straight to the PDF file when options.pdf is set, otherwise to
// the printer, with no printer dialog from runNotePrint.
void IzpisDobavnicaVeleNePredogled(ui::WindowContext& context, const NotePrintOptions& options, ui::Continuation done)
{
    runNotePrint(context, options, NoteLayout::Wholesale, false, noteprint::kVeleNePredogled, std::move(done));
}

void IzpisDobavnicaKALO(ui::WindowContext& context, const NotePrintOptions& options, ui::Continuation done)
{
    runNotePrint(context, options, NoteLayout::PurchasePrices, true, noteprint::kKalo, std::move(done));
}

}  // namespace delivery
