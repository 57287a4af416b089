/*
 * Prints pro-formas, offers and advance invoices, each in a detailed or a simple layout chosen by
 * the settings. An option window collects number and remark, runProformaPrint turns options and
 * settings into a report, and printProforma reads the document, builds the bands and prints them
 * through one set of local variables. The result goes to a preview, which may write a PDF, or
 * straight to the word processor in the simple layout. The last choice between offer and pro-forma
 * is shared by the whole program, because the advance invoice has no such choice of its own and
 * takes that one over.
 */
#include "proforma/proformaprint.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QPushButton>

#include "codelists/notes.h"
#include "delivery/noteprint.h"
#include "invoices/amounts.h"
#include "platform/config/paths.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/layout.h"
#include "platform/report/preview.h"
#include "platform/services/messages.h"
#include "platform/services/qtmessageservice.h"
#include "proforma/proformalist.h"
#include "shell/globals.h"
#include "shell/handover.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace proforma {

using namespace platform::report;
using namespace shell::documentprint;
namespace db = platform::data;
namespace ui = platform::ui;
using platform::Picture;

namespace {

// The pro-forma print window's last choice, for every window of the program.
std::atomic<bool> lastChoiceOffer{false};

}  // namespace

bool lastPrintWasOffer()
{
    // Read by runProformaPrint for advance invoices, where an offer suppresses the payment
    // instruction of the detailed layout.
    return lastChoiceOffer.load();
}

void rememberPrintChoice(bool offer)
{
    // Called when the pro-forma window starts its print, not when the choice is merely changed in
    // the window.
    lastChoiceOffer.store(offer);
}

ProformaPrintOptions ProformaPrintOptions::from(const QVariantMap& values)
{
    // Missing values fall back to a pro-forma with prices, without catalogue number and origin.
    // `advance` and `pdf` are not among the handed values; the callers set them afterwards.
    ProformaPrintOptions o;
    if (const auto id = handedDocument(values))
        o.document = *id;
    // The choice is 1 for an offer and 2 for a pro-forma, the same values
    // oknoIzpisPredracunaOptions gives its two buttons.
    o.offer = values.value(printnames::kChoice, 2).toInt() == 1;
    o.remarkCode = static_cast<std::uint16_t>(values.value(printnames::kRemark).toUInt());
    o.prices = values.value(shell::handover::CHECKBOX1, 1).toInt() != 0;
    o.catalogue = values.value(shell::handover::CHECKBOX3).toInt() != 0;
    o.origin = values.value(shell::handover::CHECKBOX4).toInt() != 0;
    return o;
}

ProformaPrintSettings ProformaPrintSettings::fromGlobals()
{
    // Everything is copied out of the globals here, so a print works with one state of the
    // settings from its start to its end.
    const shell::Globals& g = shell::globals();
    ProformaPrintSettings s{FirmPrintTexts::fromGlobals()};
    s.racunFirme = g.RacunFirme;
    s.sklic = g.SKLICPREDRACUN;
    s.izpisSkladisca = g.IZPISSKLADISCA != 0;
    s.detailed = g.IZPISPREDRACUNAPODROBNO == 1;
    s.word = g.WORDPREDOGLED == 1;
    // The PDF default counts only with a PDF printer named; a name of blanks switches it off.
    s.pdfDefault = g.PDFDEFAULTIZPIS != 0 && !clipped(QString(g.PDFTISKALNIK)).trimmed().isEmpty();
    s.pdfFolder = g.IMENIKPDFIZPISOV;
    // Without the setting the signature stays empty, and the layout then adds no picture.
    if (g.IZPISSLIKEPODPISA != 0)
        s.signature = clipped(QString(g.SLIKAPODPISA)).trimmed();
    return s;
}

// --- figures --------------------------------------------------------------------------------

PrintAmounts printAmounts(std::span<const invoices::AmountLine> lines)
{
    // Every line is rounded to four decimals before it is added. Quantity 3 at price 10 with 10 %
    // discount and 22 % VAT gives 30 before discount, a value of 27, a discount of 3, VAT of 5.94
    // and 32.94 with VAT.
    const Decimal hundred(100);
    const auto over100 = [&hundred](const Decimal& v) { return Decimal::divide(v, hundred, 4).value_or(Decimal()); };
    PrintAmounts out;
    out.lineValues.reserve(lines.size());
    for (const invoices::AmountLine& line : lines) {
        const Decimal before = (line.quantity * line.price).rounded(4);
        // The percentage is applied to the unrounded product and divided once, so only one
        // rounding takes place: (100 - 10) * 10 * 3 = 2700, over 100 = 27.
        const Decimal value = over100((hundred - line.discount) * line.price * line.quantity);
        const Decimal vat = over100(value * line.rate);
        out.lineValues.push_back(value);
        out.beforeDiscount += before;
        // Taken as a difference, so the sum before discount less the discount is exactly the sum
        // of the line values.
        out.discount += before - value;
        out.withVat += value + vat;
        // Rates keep the order in which the lines first use them: lines at 22, 9.5 and 22 give two
        // groups, 22 first. Bases and VAT of the groups together make up `withVat`, since the same
        // rounded figures are added to both.
        auto entry = std::find_if(out.recap.begin(), out.recap.end(),
                                  [&line](const PrintAmounts::Recap& r) { return r.rate == line.rate; });
        if (entry == out.recap.end()) {
            out.recap.push_back({line.rate, value, vat});
        } else {
            entry->base += value;
            entry->vat += vat;
        }
    }
    return out;
}

// --- texts ----------------------------------------------------------------------------------

QString documentTitle(bool offer)
{
    return offer ? QStringLiteral("PONUDBA") : QStringLiteral("PREDRAČUN");
}

QString paymentReference(std::int32_t partner, int sklic, std::uint16_t unit, std::int32_t number)
{
    // Calculated in 64 bits because a 16-bit unit times 100000 can exceed 32 bits. The unit stands
    // before five digits of the document number: unit 5 and number 57 give 500057.
    const long long tail = static_cast<long long>(unit) * 100000LL + number;
    // The partner is padded to eight digits and only the last digit of `sklic` is used: partner
    // 123, sklic 12 and the tail 500057 give "00000123 - 2 - 500057".
    return QStringLiteral("%1 - %2 - %3").arg(partner, 8, 10, QLatin1Char('0')).arg(sklic % 10).arg(tail);
}

QString paymentInstruction(bool offer, const QString& account, const QString& reference, ProformaLayout layout)
{
    // An offer asks for no payment, so the line stays empty although its field is still in the
    // closing band.
    if (offer)
        return {};
    const QString before = layout == ProformaLayout::Detailed ? QStringLiteral("  sklic na št.: SI 00 ")
                                                              : QStringLiteral("  sklic na št.: ");
    // The account is padded or cut to exactly 25 characters, which keeps the reference at the same
    // place in the text.
    return QStringLiteral("Znesek nakažite na naš račun - IBAN : SI56 ") + account.leftJustified(25, u' ', true) +
           before + reference;
}

QString buyerTaxLine(const QString& ddv, const QString& countryMark, const QString& taxNumber)
{
    // Padded or cut to 15 characters, so the words after the number begin at the same character
    // for each number.
    const QString number = taxNumber.leftJustified(15, u' ', true);
    const QString mark = clipped(countryMark).trimmed().toUpper();
    // A taxable buyer with a blank mark counts as domestic: both "" and "si" print the "SI" form,
    // while "HR" prints "Id.:  HR" and the number.
    if (clipped(ddv) == u"D") {
        if (mark.isEmpty() || mark == u"SI")
            return QStringLiteral("Ident. štev.:  SI") + number + QStringLiteral(" JE zavezanec ");
        return QStringLiteral("Id.:  ") + clipped(countryMark) + number + QStringLiteral(" JE zavezanec ");
    }
    bool ok = false;
    // A buyer who is not taxable shows a number only if it is a whole number above zero; blank,
    // "0" or text with letters makes him a final consumer.
    const long long n = taxNumber.trimmed().toLongLong(&ok);
    if (!ok || n <= 0)
        return QStringLiteral("Končni potrošnik");
    return QStringLiteral("Ident. štev.: ") + number + QStringLiteral(" NI zavezanec ");
}

QString firmVatLine(const QString& zavezanec, std::int32_t taxNumber)
{
    // Anything other than "D" prints as not taxable, including the empty text passed when the
    // firm's record was not found.
    if (clipped(zavezanec) == u"D")
        return QStringLiteral("Ident. št.  SI") + QString::number(taxNumber) + QStringLiteral(" Zavezanec: DA");
    return QStringLiteral("DŠ : ") + QString::number(taxNumber) + QStringLiteral(" Zavezanec: NE");
}

QString countryLine(const QString& country, const QString& countryName)
{
    // Domestic buyers get no country line; blanks and letter case around "SI" do not matter.
    if (clipped(country).trimmed().toUpper() == u"SI")
        return {};
    return clipped(country) + QStringLiteral("  ") + clipped(countryName);
}

QString advancePaymentLine(const QString& proformaNumber, platform::DayNumber paid)
{
    const QString day = paid > 0 ? Picture::parse(u"@D6.").format(static_cast<long long>(paid)) : QString();
    // Without a pro-forma number only the day of payment prints. Otherwise the text goes through a
    // number, which drops leading zeros: "0057" prints as 57.
    const QString number = proformaNumber.trimmed();
    if (number.isEmpty())
        return QStringLiteral("Plačano ") + day + u'.';
    const QString longDay = paid > 0 ? Picture::parse(u"@D06.").format(static_cast<long long>(paid)) : QString();
    return QStringLiteral("Plačano ") + day + QStringLiteral(" po predračun štev. ") +
           QString::number(number.toLongLong()) + QStringLiteral(" z dne: ") + longDay;
}

QString proformaPdfFile(const QString& folderSetting, const platform::PathMap& paths, std::int32_t number,
                        bool advance)
{
    // The prefix keeps a pro-forma and an advance invoice with the same number from sharing one
    // file.
    return delivery::documentPdfFile(folderSetting, paths,
                                     advance ? QStringLiteral("AVANSNI_RAČUN_") : QStringLiteral("PREDRAČUN_"), number);
}

namespace {

// What a line prints, taken from its record and its product's when the run starts: a
// few fields instead of whole records, so that a long document costs little memory.
struct PrintLine {
    // The EAN stays a database value because it is later set as the key for finding the product.
    // The three texts at the end come from that product and are empty until then.
    db::Value position, ean;
    QString unit;
    invoices::AmountLine amount;
    QString name, catalogue, origin;
};

struct ProformaRecords {
    // Only the header is required. The optional records may be missing, and their texts then print
    // blank.
    explicit ProformaRecords(Record header) : header(std::move(header)) {}
    Record header;
    std::vector<PrintLine> lines;
    std::optional<Record> partner, post, unit, seller, remark, firm, account;
};

std::optional<ProformaRecords> readProforma(PassControl& control, const ProformaPrintOptions& o,
                                            const ProformaPrintSettings& s, ReadEnd& end)
{
    db::DataContext& data = control.data();
    const DocumentId& id = o.document;
    // Each line record is reduced to a PrintLine as it is read, so the full records need not be
    // kept. The unit of measure is cut to the five characters its column shows.
    auto read = readPassDocument(control, id, end, [](const Record& line) {
        return PrintLine{line.value(u"POSTAVKADOKUMENTA"),
                         line.value(u"EAN"),
                         clipped(line.text(u"NAZIVEM")).left(5),
                         invoices::AmountLine::fromRecord(line),
                         {},
                         {},
                         {}};
    });
    // `end` carries the reason out to printProforma, which turns it into the outcome of the
    // report.
    if (!read)
        return std::nullopt;
    ProformaRecords r(std::move(read->header));
    r.lines = std::move(read->lines);
    r.partner = readPartner(data, r.header.integer(u"PARTNER"));
    r.post = readPost(data, r.partner);
    r.unit = readUnit(data, id.enota);
    r.seller = readSalesman(data, r.header.integer(u"REFERENT"));
    // The standard remark is found by the kind of the document together with its code, so one code
    // can mean different texts for different kinds.
    r.remark = readStandardNote(data, id.vrstaPrometa, o.remarkCode);
    r.firm = readFirm(data, s.sifraFirme);
    // The key needs both numbers from the settings, the firm's and that of its account.
    r.account = readRecord(data, u"APPINRA", u"APPINRA:SIFRAKLJUC", [&](Record& k) {
        k.setInteger(u"SIFRAPODJETJA", s.sifraFirme);
        k.setInteger(u"SIFRAPOSLOVNEGARACUNA", s.racunFirme);
    });
    // Products are looked up only after the whole document has been read. A line without its
    // product keeps its quantity and price and prints without a name.
    for (PrintLine& line : r.lines) {
        const std::optional<Record> product =
            readRecord(data, u"ARTIKLI", u"ARTIKLI:SIFRAKLJUC", [&line](Record& k) { k.set(u"EAN", line.ean); });
        if (!product)
            continue;
        line.name = productName(*product);
        // Read only when asked for; otherwise the text stays empty.
        line.catalogue = o.catalogue ? clipped(product->text(u"KATALOG")) : QString();
        line.origin = o.origin ? clipped(product->text(u"POREKLOIZDELKA")) : QString();
    }
    return r;
}

struct Locals {
    // The variables the bands print from. The layout is built on them before most are filled, so
    // this object must stay in place until the writer has finished, and a value has to be set
    // before the band showing it is printed.
    QString logo, firmName, glava1, glava2, glava3, glava4, footer1, footer2;
    QString pe, peNaslov, peTelEmail;
    QString buyer1, buyer2, buyerStreet, buyerTown, buyerCountry, buyerCode, buyerTax, buyerPhone;
    QString title, number, placeDate, validity, instruction, seller, signature;
    db::Value position, ean, name, unitOfMeasure;
    Decimal quantity, price, rate, discount, net;
    QString catalogue, origin;
    Decimal sumBefore, sumDiscount, sumGross, izravnava, payable, groupRate, groupBase, groupVat;
    QString label1, label2, label6, label7, label8;
    std::array<QString, 3> remarks;
    std::array<QString, 6> standard;
};

ReportLayout proformaLayout(Locals& l, ProformaLayout layout, bool prices, bool catalogue, bool origin,
                            bool advance)
{
    // Called once per run. `prices` only empties captions here; the amounts themselves are emptied
    // by printProforma, which puts zeros into the variables.
    const bool detailed = layout == ProformaLayout::Detailed;
    const ReportFont bold{.bold = true};
    ReportLayout r = uprightA4();

    // The firm beside its logo.
    const double x0 = l.logo.isEmpty() ? 0 : 34;
    // clang-format off
    std::vector<ReportItem> header = titledBlock({x0, 190 - x0}, l.firmName, "@s120", {x0, 6.5, 190 - x0, 4.5}, {
        {l.glava1, "@s120"}, {l.glava2, "@s120"}, {l.glava3, "@s120"}, {l.glava4, "@s120"}});
    // The picture's box is 30 wide, so with a logo the firm's texts start at 34 and are 156 wide;
    // without one they take the full 190.
    closeHeading(header, 26, {0, 0, 30, 24}, l.logo);

    // The buyer at the left; the document, the issuing unit and the buyer's codes at the right.
    std::vector<ReportItem> window = textBlock(0, 4, 100, 4.5, {
        {l.buyer1, "@s60"}, {l.buyer2, "@s60"}, {l.buyerStreet, "@s60"}, {l.buyerTown, "@s60"},
        {l.buyerCountry, "@s30"}}, true);
    append(window, titledBlock({110, 80}, l.title, "@s30", {110, 6.5, 80, 4.5}, {
        {l.number, "@s30"}, {l.pe, "@s40"}, {l.peNaslov, "@s50"}, {l.peTelEmail, "@s80"}}));
    window.push_back(line(110, 25, 150, 25));
    append(window, textBlock(110, 26, 80, 4.5, {{l.buyerCode, "@s40"}, {l.buyerTax, "@s50"}, {l.buyerPhone, "@s80"}}));
    // clang-format on

    // A price's caption prints only on a print with prices.
    auto priced = [prices](const char* caption) { return prices ? QString::fromUtf8(caption) : QString(); };
    // Captions and fields are filled from the same column entries, so moving a column moves its
    // caption too.
    std::vector<ReportItem> headings;
    std::vector<ReportItem> detail;
    // The same for both layouts: two rows of captions and the rule at 10 fit into it.
    const double headingHeight = 11;
    double detailHeight = 0;
    // clang-format off
    if (detailed) {
        // A line takes two rows here, at 0 and 4.5, with the name on the first and the figures on
        // the second; hence the detail height of 9.5.
        addColumns(headings, detail, {
            {0, 0, 12, QStringLiteral("Poz."), shown(l.position), "@n_8~ .~"},
            {14, 0, 30, QStringLiteral("Koda izdelka"), shown(l.ean), "@s20"},
            {46, 0, 144, QStringLiteral("Naziv izdelka"), shown(l.name), "@s60", Align::Left, 120},
            {0, 4.5, 26, QStringLiteral("Količina"), shown(l.quantity), "@n-12`3B", Align::Right},
            {28, 4.5, 12, QStringLiteral("Em"), shown(l.unitOfMeasure), "@s5"},
            {40, 4.5, 34, priced("Cena brez DDV"), shown(l.price), "@n-15.`4B", Align::Right},
            {74, 4.5, 22, priced("DDV"), shown(l.rate), "@n8.`2~ %~B", Align::Right},
            {96, 4.5, 22, priced("Popust"), shown(l.discount), "@n-8.`2~ %~B", Align::Right},
            {150, 4.5, 40, priced("Vred.brez DDV"), shown(l.net), "@n-15.`4B", Align::Right}});
        detailHeight = 9.5;
    } else {
        // Everything stands on one row, so a height of 5 is enough. Code and name share one
        // caption 70 wide, which is why the name column has none.
        addColumns(headings, detail, {
            {0, 0, 10, QStringLiteral("Poz."), shown(l.position), "@n_6"},
            {11, 0, 22, QStringLiteral("Koda in naziv izdelka"), shown(l.ean), "@s20", Align::Left, 70},
            {34, 0, 46, {}, shown(l.name), "@s60"},
            {80, 0, 18, QStringLiteral("Količina"), shown(l.quantity), "@n-12`3B", Align::Right},
            {99, 0, 9, QStringLiteral("Em"), shown(l.unitOfMeasure), "@s5"},
            {108, 0, 24, priced("Cena brez DDV"), shown(l.price), "@n-15.`4B", Align::Right},
            {132, 0, 14, priced("DDV %"), shown(l.rate), "@n8.`2B", Align::Right},
            {146, 0, 14, priced("Pop. %"), shown(l.discount), "@n-8.`2B", Align::Right},
            {160, 0, 30, priced("Vred.brez DDV"), shown(l.net), "@n-15.`4B", Align::Right}});
        // The second row of captions belongs to the band DETAIL1, which follows each line when
        // catalogue number or origin is wanted.
        headings.push_back(text(11, 4.5, 40, 4.5, catalogue ? QStringLiteral("Kataloška številka") : QString()));
        headings.push_back(text(52, 4.5, 40, 4.5, origin ? QStringLiteral("Poreklo izdelka") : QString()));
        detailHeight = 5;
    }
    // clang-format on
    headings.push_back(line(0, 10, 190, 10));

    const char* money = "@n-15`2B";
    // The advance invoice's remarks show 100 characters a line, the pro-forma's 140.
    const char* remark = advance ? "@s100" : "@s140";
    std::vector<ReportItem> standard;
    // Six remark lines in the detailed pro-forma, five in the others, each 4 high. printProforma
    // fills all six variables in every case, and the sixth is simply not shown where there is no
    // field for it.
    for (std::size_t i = 0; i < (detailed && !advance ? 6u : 5u); ++i)
        standard.push_back(field(0, 4.0 * double(i), 190, 4, shown(l.standard[i]), remark));

    // printProforma prints these bands by name, so a renamed band must be renamed there too. The
    // firm's heading is copied into two bands and must not be moved into the first. Only the
    // simple advance invoice has its own closing band; the detailed one shares that of the
    // pro-forma, with the payment instruction.
    r.details = {
        band(QStringLiteral("GLAVAIZPIS"), 28, header),
        band(QStringLiteral("GLAVAIZPIS1"), 28, header),
        band(QStringLiteral("LEVOOKNO"), 41, std::move(window)),
        band(QStringLiteral("OPISPOZICIJ"), headingHeight, std::move(headings)),
        band(QStringLiteral("DETAIL"), detailHeight, std::move(detail)),
        band(QStringLiteral("DETAIL1"), 4.5,
             {field(14, 0, 60, 4.5, shown(l.catalogue), "@s30"), field(76, 0, 30, 4.5, shown(l.origin), "@s5")}),
        band(QStringLiteral("VSOTA1"), 10,
             {line(0, 0.5, 190, 0.5), field(100, 1, 50, 4.5, shown(l.label1), "@s20"),
              field(150, 1, 40, 4.5, shown(l.sumBefore), money).right(),
              field(100, 5.5, 50, 4.5, shown(l.label2), "@s20"),
              field(150, 5.5, 40, 4.5, shown(l.sumDiscount), money).right()}),
        band(QStringLiteral("DDVSKUPAJ"), 4.5,
             {text(60, 0, 40, 4.5, QStringLiteral("Osnova  in  znesek DDV:")),
              field(100, 0, 20, 4.5, shown(l.groupRate), "@n8.`2~ %~B").right(),
              field(120, 0, 30, 4.5, shown(l.groupBase), "@n-13`2B").right(),
              field(150, 0, 40, 4.5, shown(l.groupVat), money).right()}),
        band(QStringLiteral("SKUPAJ"), 15,
             {field(100, 0, 50, 4.5, shown(l.label6), "@s20"), field(150, 0, 40, 4.5, shown(l.sumGross), money).right(),
              field(100, 4.5, 50, 4.5, shown(l.label7), "@s20"),
              field(150, 4.5, 40, 4.5, shown(l.izravnava), money).right(), line(150, 9.2, 190, 9.2),
              field(100, 9.5, 50, 4.5, shown(l.label8), "@s20").inFont(bold),
              field(150, 9.5, 40, 4.5, shown(l.payable), money).right().inFont(bold)}),
        band(QStringLiteral("ZAKLJUCEK3"), 13, lineFields(0, 1, 190, 4, 4, l.remarks, QString::fromLatin1(remark))),
        band(QStringLiteral("ZAKLJUCEK1"), detailed ? 25 : 21, std::move(standard)),
        advance && !detailed
            ? band(
                  QStringLiteral("ZAKLJUCEK2"), 34,
                  {text(0, 1, 190, 4.5,
                        QStringLiteral(
                            "Po dobavi blaga in / ali opravljeni storitvi vam bomo izstavili ustrezen račun.")),
                   field(0, 6, 190, 4.5, shown(l.validity), "@s255"),
                   text(130, 12, 60, 4.5, QStringLiteral("Avansni račun izdelal(a)")),
                   field(0, 28, 80, 4.5, shown(l.placeDate), "@s30"), field(130, 28, 60, 4.5, shown(l.seller), "@s30")})
            : band(QStringLiteral("ZAKLJUCEK2"), 30,
                   {text(0, 1, 190, 4,
                         QStringLiteral("Ta dokument se v nobenem primeru ne upošteva pri obračunu davka na dodano "
                                        "vrednost. V primeru plačila vam bomo izstavili ustrezen račun.")),
                    field(0, 9, 190, 4.5, shown(l.instruction), "@s255"),
                    text(0, 14, 32, 4.5, QStringLiteral("Koda namena plačila:")),
                    text(32, 14, 12, 4.5, QStringLiteral("ADVA")), field(60, 14, 130, 4.5, shown(l.validity), "@s255"),
                    text(130, 19, 60, 4.5, QStringLiteral("Predračun - ponudbo izdelal(a)")),
                    field(0, 24, 80, 4.5, shown(l.placeDate), "@s30"),
                    field(130, 24, 60, 4.5, shown(l.seller), "@s30")}),
    };
    // Relies on ZAKLJUCEK2 being the last band in the list; a band added after it would receive
    // the signature instead.
    if (advance && !detailed && !l.signature.isEmpty())
        r.details.back().items.push_back(image(80, 10, 40, 16, l.signature));
    r.pageFooter = band(QStringLiteral("NOGA"), 14,
                        {
                            field(0, 0, 190, 4, shown(l.footer1), "@s120").inFont({.points = 7}),
                            field(0, 4, 190, 4, shown(l.footer2), "@s120").inFont({.points = 7}),
                            line(85, 8.5, 105, 8.5),
                            text(80, 9, 12, 4, QStringLiteral("Stran:")),
                            detailed ? plainPageNumber(92, 9, 20, 4) : pageNumber(92, 9, 30, 4),
                        });
    return r;
}

PassOutcome printProforma(ReportControl& control, const ProformaPrintOptions& o, const ProformaPrintSettings& s,
                          ProformaLayout layout)
{
    // Starts as a failure, so a read that ends without giving a reason is not taken for a finished
    // one.
    ReadEnd end = ReadEnd::Failed;
    const std::optional<ProformaRecords> read = readProforma(control, o, s, end);
    if (!read)
        return passOutcome(end);  // no document: nothing to print, the empty notice
    const ProformaRecords& r = *read;
    // A document without lines ends before the writer begins, so no heading is printed for it.
    if (r.lines.empty())
        return PassOutcome::Completed;

    // Prices print on every advance invoice, on a print that asks for them, and on each detailed
    // PDF: with the box off, the simple layout leaves them out while a mailed pro-forma still has
    // them.
    const bool detailed = layout == ProformaLayout::Detailed;
    // The detailed layout always prices the PDF it writes.
    const bool prices = o.advance || o.prices || (detailed && o.pdf);
    Locals l;
    // Logo and signature are needed before the layout is built, because proformaLayout decides
    // from them where the texts start and whether a picture is added. The other variables can wait
    // until their band prints.
    l.logo = textOf(r.firm, u"LOGOTIPZIG");
    l.signature = s.signature;
    ReportWriter& writer = control.begin(proformaLayout(l, layout, prices, o.catalogue, o.origin, o.advance));

    // Without the firm's record its texts stay blank: told when the report starts and
    // at every line, and the print goes on.
    const auto tellNoFirm = [] {
        platform::showMessage(QString(), printnames::kNoFirm, platform::MessageIcon::Exclamation,
                              {QStringLiteral("OK")}, 1, nullptr);
    };
    if (!r.firm)
        tellNoFirm();
    // The print goes on with a blank account in the payment instruction; the two layouts differ
    // only in the wording of the message.
    if (!r.account) {
        if (detailed)
            platform::showMessage(QStringLiteral("OPOZORILO"), QStringLiteral("Poslovni račun firme ni ažuriran !"),
                                  platform::MessageIcon::Warning, {QStringLiteral("ZAPRI")}, 1, nullptr);
        else
            platform::showMessage(QString(), QStringLiteral("Ni poslovnega računa firme"),
                                  platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1, nullptr);
    }
    // Code 0 means that no remark was asked for, so only a code without a record is reported.
    if (o.remarkCode != 0 && !r.remark)
        platform::showMessage(
            QString(), QStringLiteral("Ni opombe računa VP %1 - %2").arg(o.document.vrstaPrometa).arg(o.remarkCode),
            platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1, nullptr);

    // Firm texts.
    const FirmHeading heading = firmHeading(s);
    l.firmName = heading.name;
    l.glava1 = heading.address;
    // A separator is added only together with the value after it: with no second telephone the
    // line reads "Telefon: A, faks: B".
    l.glava2 = QStringLiteral("Telefon: ") + clipped(s.telefon1);
    if (!clipped(s.telefon2).isEmpty())
        l.glava2 += u',' + clipped(s.telefon2);
    if (!clipped(s.telefaks).isEmpty())
        l.glava2 += QStringLiteral(", faks: ") + clipped(s.telefaks);
    if (!clipped(s.email).isEmpty())
        l.glava3 = QStringLiteral("E-mail: ") + clipped(s.email);
    if (!clipped(s.splet).isEmpty())
        l.glava3 += QStringLiteral(" www : ") + clipped(s.splet);
    l.glava4 = firmVatLine(textOf(r.firm, u"ZAVEZANEC"), s.davcnaStevilka);
    const FirmFooter footer = firmFooter(s, r.firm,
                                         {.formInAnyCase = true,
                                          .datePicture = QStringLiteral("@d6."),
                                          .blankNoDate = false,
                                          .tradeActivity = QStringLiteral(", šifra dejavnosti "),
                                          .capitalPicture = QStringLiteral("@n-15.`2B"),
                                          .beforeCurrency = QString(),
                                          .companyActivity = QStringLiteral(", šifra dejavnosti ")});
    l.footer1 = footer.line1;
    l.footer2 = footer.line2;

    // Unit, buyer, document.
    if (s.izpisSkladisca) {
        // These texts stay blank when the setting is off. The unit's town is still used for place
        // and date below, whatever the setting says.
        l.pe = textOf(r.unit, u"NAZIV");
        l.peNaslov = textOf(r.unit, u"NASLOVENOTE") + QStringLiteral(", ") + textOf(r.unit, u"KRAJENOTE");
        // The detailed pro-forma leaves out the fax number; the other prints show it between
        // telephone and e-mail.
        l.peTelEmail = detailed && !o.advance
                           ? QStringLiteral("Tel.:") + textOf(r.unit, u"TELEFON") + QStringLiteral("      e-mail: ") +
                                 textOf(r.unit, u"E_MAIL")
                           : QStringLiteral("Tel.:") + textOf(r.unit, u"TELEFON") + QStringLiteral(" fax.:") +
                                 textOf(r.unit, u"TELEFAX") + QStringLiteral(",E-mail: ") + textOf(r.unit, u"E_MAIL");
    }
    l.buyer1 = textOf(r.partner, u"NAZIV");
    l.buyer2 = textOf(r.partner, u"NAZIV2");
    l.buyerStreet = textOf(r.partner, u"NASLOV");
    l.buyerTown = textOf(r.partner, u"POSTNASTEVILKA") + QStringLiteral("  ") + textOf(r.post, u"NAZIVPOSTE");
    l.buyerCountry = countryLine(textOf(r.partner, u"DRZAVA"), textOf(r.partner, u"NAZIVDRZAVE"));
    // Taken from the partner's record, not from the header: a buyer not found gives 0, both in the
    // buyer's code and as "00000000" in the payment reference.
    const std::int32_t partner = r.partner ? static_cast<std::int32_t>(r.partner->integer(u"SIFRA")) : 0;
    l.buyerCode = QStringLiteral("Šifra kupca: ") + QString::number(partner);
    l.buyerTax = buyerTaxLine(textOf(r.partner, u"DDV"), textOf(r.partner, u"DRZAVAOZNAKA"),
                              r.partner ? r.partner->text(u"DAVCNASTEVILKA") : QString());
    l.buyerPhone =
        QStringLiteral("Tel.:") + textOf(r.partner, u"TELEFON") + u' ' + textOf(r.partner, u"ODGOVORNAOSEBA");
    l.title = o.advance ? QStringLiteral("AVANSNI RAČUN") : documentTitle(o.offer);
    l.number = QStringLiteral("Številka: ") + QString::number(o.document.stevilkaDokumenta);
    l.placeDate = textOf(r.unit, u"KRAJENOTE") + QStringLiteral(", ") + printedDay(r.header.day(u"DATUMDOKUMENTA"));
    // The advance invoice shows here when it was paid and by which pro-forma, both from its own
    // header; a pro-forma shows until when it is valid.
    l.validity = o.advance
                     ? advancePaymentLine(r.header.text(u"STEVILKAGCU"), r.header.day(u"STEVILKADN"))
                     : QStringLiteral("Ponudba velja do: ") + printedDay(r.header.day(u"DATUMVALUTEPREJETEGARACUNA"));

    // The heading bands are printed once, before the first line. The variant follows the logo, as
    // the positions in the layout do.
    writer.print(l.logo.isEmpty() ? u"GLAVAIZPIS1" : u"GLAVAIZPIS");
    writer.print(u"LEVOOKNO");
    writer.print(u"OPISPOZICIJ");

    std::vector<invoices::AmountLine> amountLines;
    amountLines.reserve(r.lines.size());
    for (const PrintLine& line : r.lines)
        amountLines.push_back(line.amount);
    // Worked out for the whole document before the first line prints, so the line values and the
    // totals come from the same rounded figures.
    const PrintAmounts amounts = printAmounts(amountLines);

    const qint64 count = qint64(r.lines.size());
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
        // Asked before each line, so a long document can be stopped midway; the writer is then
        // left unfinished.
        if (control.cancelled())
            return PassOutcome::Cancelled;
        if (!r.firm)
            tellNoFirm();
        const PrintLine& line = r.lines[i];
        const invoices::AmountLine& a = line.amount;
        l.position = line.position;
        l.ean = line.ean;
        l.name = db::Value(line.name);
        l.unitOfMeasure = db::Value(line.unit);
        l.quantity = a.quantity;
        // Without prices the figures are set to zero, which these columns' pictures print as
        // blanks; quantity and unit of measure are still shown.
        l.price = prices ? a.price : Decimal();
        l.rate = prices ? a.rate : Decimal();
        l.discount = prices ? a.discount : Decimal();
        l.net = prices ? amounts.lineValues[i] : Decimal();
        writer.print(u"DETAIL");
        // Depends on the options and not on the product, so the row also prints, empty, for a
        // product that has neither text.
        if (o.catalogue || o.origin) {
            l.catalogue = line.catalogue;
            l.origin = line.origin;
            writer.print(u"DETAIL1");
        }
        control.progress(qint64(i) + 1, count);
    }

    // A print without prices has no totals at all, but remarks and closing texts still follow.
    if (prices) {
        l.label1 = QStringLiteral("Skupaj brez DDV :");
        l.label2 = QStringLiteral(" Znesek popusta :");
        l.sumBefore = amounts.beforeDiscount;
        l.sumDiscount = amounts.discount;
        writer.print(u"VSOTA1");
        // One row for each VAT rate; a document with lines at 22 and 9.5 prints the band twice.
        for (const PrintAmounts::Recap& g : amounts.recap) {
            l.groupRate = g.rate;
            l.groupBase = g.base;
            l.groupVat = g.vat;
            writer.print(u"DDVSKUPAJ");
        }
        l.label6 = QStringLiteral(" Vrednost z DDV :");
        l.label7 = QStringLiteral("      Izravnava :");
        l.label8 = QStringLiteral("   SKUPAJ Z DDV :");
        l.sumGross = amounts.withVat;
        // The adjustment is zero on these prints, so the amount payable is always the total with
        // VAT.
        l.izravnava = Decimal();
        l.payable = amounts.withVat;
        writer.print(u"SKUPAJ");
    }

    // The header read at the start: nothing shared is read again.
    if (!clipped(r.header.text(u"OPOMBEDOKUMENTA1")).trimmed().isEmpty()) {
        // The first remark line decides for all three: the band is printed only when that line has
        // text.
        l.remarks = {clipped(r.header.text(u"OPOMBEDOKUMENTA1")), clipped(r.header.text(u"OPOMBEDOKUMENTA2")),
                     clipped(r.header.text(u"OPOMBEDOKUMENTA3"))};
        writer.print(u"ZAKLJUCEK3");
    }
    // Prepared for each print, though only the shared closing band has a field for it; the simple
    // advance invoice does not show it.
    l.instruction =
        paymentInstruction(o.offer, r.account ? r.account->text(u"STEVILKARACUNA") : QString(),
                           paymentReference(partner, s.sklic, o.document.enota, o.document.stevilkaDokumenta), layout);
    if (r.remark) {
        // The record's fields are numbered from 1 and the array from 0, so VRSTICA1 goes into
        // element 0.
        for (int i = 0; i < 6; ++i)
            l.standard[std::size_t(i)] = textOf(r.remark, QStringLiteral("VRSTICA%1").arg(i + 1));
        writer.print(u"ZAKLJUCEK1");
    }
    l.seller = textOf(r.seller, u"IME");
    // The closing band prints on every document, with or without prices and remarks, and must come
    // before finish().
    writer.print(u"ZAKLJUCEK2");
    writer.finish();
    return PassOutcome::Completed;
}

bool outputPdf(const PageModel& pages, const QString& file, QWidget* parent)
{
    return delivery::outputDocumentPdf(pages, file, printnames::kPdfText, parent);
}

void runProformaPrint(ui::WindowContext& context, ProformaPrintOptions options, ProformaLayout layout,
                      ui::Continuation done, const QString& procedure, std::function<void(const QString&)> written = {})
{
    // Read once and handed to the report, so the choice of destination and the printed content
    // follow the same settings.
    const ProformaPrintSettings settings = ProformaPrintSettings::fromGlobals();
    // The advance window offers no choice, so whatever the options held is replaced by the last
    // one made for a pro-forma.
    if (options.advance)
        options.offer = lastPrintWasOffer();
    // The default only ever switches the PDF on. The simple layout then switches it off again, so
    // a PDF file written by printing from the preview comes from the detailed layout alone.
    if (layout == ProformaLayout::Detailed && settings.pdfDefault)
        options.pdf = true;
    if (layout == ProformaLayout::Simple)
        options.pdf = false;
    // An empty name is the sign to the presenter that printing from the preview goes to a printer.
    const QString file = options.pdf ? proformaPdfFile(settings.pdfFolder, *platform::currentPathMap(),
                                                       options.document.stevilkaDokumenta, options.advance)
                                     : QString();
    ReportProcedure report = proformaPrintReport(layout, options, settings);
    // proformaPrintReport names the report after the pro-forma's layouts; this puts in the
    // caller's name, which differs for an advance invoice.
    report.procedure = procedure;
    report.title = (options.advance ? QStringLiteral("AVANSNI RAČUN") : documentTitle(options.offer)) + u' ' +
                   QString::number(options.document.stevilkaDokumenta);
    report.pdfFile = file;
    if (layout == ProformaLayout::Simple && settings.word) {
        // The pages go to the word processor as they are, with no preview.
        report.destination = ReportDestination::WordProcessor;
        runReport(context, {}, std::move(report), std::move(done), context.settings);
        return;
    }
    // Only the folder is wanted, so a file name with number 0 is built and its name dropped. It
    // gives "Shrani kot PDF" a place to start even when no PDF file was asked for.
    const QString folder = QFileInfo(proformaPdfFile(settings.pdfFolder, *platform::currentPathMap(), 0)).path();
    runReport(context, {}, std::move(report), proformaPresenter(file, std::move(written), folder), std::move(done),
              context.settings);
}

// "Šifra opombe :" with its lookup: BrowseSFOPOMBE under the document's kind; a note
// chosen moves on to the choice of offer or pro-forma, the advance invoice's window
// (which has none) on to its print button.
OptionField remarkField(bool advance)
{
    return remarkCodeField(printnames::kRemark, codelists::BrowseSFOPOMBE, [advance](OptionWindow& win) {
        return advance ? static_cast<QWidget*>(win.startButton()) : win.control(printnames::kChoice);
    });
}

}  // namespace

ReportProcedure proformaPrintReport(ProformaLayout layout, ProformaPrintOptions options, ProformaPrintSettings settings)
{
    ReportProcedure report;
    report.procedure = layout == ProformaLayout::Detailed ? printnames::kDetailed : printnames::kSimple;
    report.printerTitle = QStringLiteral("Izberi tiskalnik");
    // Options and settings are moved into the function, so the report can run after the caller's
    // own copies are gone.
    report.print = [options = std::move(options), settings = std::move(settings), layout](ReportControl& control) {
        return printProforma(control, options, settings, layout);
    };
    return report;
}

Presenter proformaPresenter(QString pdfFile, std::function<void(const QString& file)> written, QString pdfFolder)
{
    return [pdfFile, written, pdfFolder](const PageModel& pages, const ReportProcedure& report, QWidget* window,
                                         ui::Continuation done) {
        // The values are taken over from the report at the moment of presenting, so title and
        // procedure set after proformaPrintReport returned are included.
        PreviewOptions preview{report.procedure, report.printerTitle, report.copies, report.previewZoom, {}};
        preview.title = report.title;
        preview.settings = report.previewSettings;
        // "Shrani kot PDF" starts in the PDF folder, proposing the PDF file's own name.
        preview.pdfFolder = pdfFile.isEmpty() ? pdfFolder : QFileInfo(pdfFile).path();
        // Without a PDF file no name is proposed, only the folder.
        if (!pdfFile.isEmpty())
            preview.documentName = QFileInfo(pdfFile).completeBaseName();
        // Told with the name the user chose, which may differ from `pdfFile`.
        preview.saved = written;
        if (!pdfFile.isEmpty())
            preview.output = [pdfFile, written](const PageModel& shown, QWidget* parent) {
                // `written` is told only after a successful write, so a caller waiting for the
                // file, such as the mail, does not go on with one that failed.
                const bool ok = outputPdf(shown, pdfFile, parent);
                if (ok && written)
                    written(pdfFile);
                return ok;
            };
        openPreview(window, pages, preview, done);
    };
}

namespace {

// The number of the document to print, proposed as the one the list handed.
OptionField numberOfDocument(const QString& prompt, const QVariantMap& values)
{
    OptionField f = numberField(printnames::kNumber, prompt, QStringLiteral("@n_8"),
                                QStringLiteral("Številka dokumenta - nabave, račun"));
    f.opening = OptionOpening::Initial;
    const std::optional<DocumentId> id = handedDocument(values);
    // Without a handed document the field opens at 0, which chosenOptions does not take as a
    // number.
    f.initial = qint64{id ? id->stevilkaDokumenta : 0};
    return f;
}

// The print's options: the handed document under the number the window shows.
ProformaPrintOptions chosenOptions(const QVariantMap& values)
{
    ProformaPrintOptions o = ProformaPrintOptions::from(values);
    // A number typed in the window replaces only the number: with 57 handed and 60 typed, number
    // 60 of the same sales type, unit and kind is printed. Zero or less keeps the handed one.
    if (const int number = values.value(printnames::kNumber).toInt(); number > 0)
        o.document.stevilkaDokumenta = number;
    return o;
}

}  // namespace

OptionWindowDeclaration oknoIzpisPredracunaOptions(const QVariantMap& values)
{
    OptionField choice = choiceField(printnames::kChoice, QStringLiteral(" Izbor"),
                                     {{QStringLiteral("  Ponudba"), 1}, {QStringLiteral("  Predračun"), 2}}, 2);
    choice.tip = QStringLiteral("Ali gre za ponudbo ali predračun");
    // The report stays empty because OknoIzpisPredracuna sets `instead`, which does the printing
    // when the window is started.
    return {
        .procedure = printnames::kWindow,
        .title = printnames::kTitle,
        .fields = {numberOfDocument(QStringLiteral("Dokument št. :"), values), remarkField(false), std::move(choice)},
        .startCaption = QStringLiteral(" Tiskaj [F5]"),
        .cancelCaption = QStringLiteral(" Prekliči"),
        .report = [] { return ReportProcedure{}; },
    };
}

void OknoIzpisPredracuna(ui::WindowContext& context, ui::Request, ui::Continuation done)
{
    // Prices are on at every opening, for this print only.
    context.values.insert(shell::handover::CHECKBOX1, 1);
    OptionWindowDeclaration d = oknoIzpisPredracunaOptions(context.values);
    // Runs at the start of the print, so it reads the values as the user left them in the window
    // and not as they were handed.
    d.instead = [](ui::WindowContext& c) {
        const ProformaPrintOptions o = chosenOptions(c.values);
        // Stored before printing, so even a print that is then cancelled sets the choice for later
        // advance invoices.
        rememberPrintChoice(o.offer);
        // Asked again at each start, so a changed setting takes effect without reopening the
        // window.
        if (ProformaPrintSettings::fromGlobals().detailed)
            IzpisPredracunDvojno(c, o);
        else
            IzpisPredracunEnojno(c, o);
    };
    openOptionWindow(context, std::move(d), std::move(done));
}

void IzpisPredracunDvojno(ui::WindowContext& context, const ProformaPrintOptions& options, ui::Continuation done)
{
    runProformaPrint(context, options, ProformaLayout::Detailed, std::move(done), printnames::kDetailed);
}

void IzpisPredracunEnojno(ui::WindowContext& context, const ProformaPrintOptions& options, ui::Continuation done)
{
    runProformaPrint(context, options, ProformaLayout::Simple, std::move(done), printnames::kSimple);
}

void printProformaPdf(ui::WindowContext& context, ProformaPrintOptions options,
                      std::function<void(const QString& written)> done)
{
    // Setting this in its own copy makes the print write a file and, in the detailed layout,
    // always show prices.
    options.pdf = true;
    const QString file = proformaPdfFile(ProformaPrintSettings::fromGlobals().pdfFolder, *platform::currentPathMap(),
                                         options.document.stevilkaDokumenta, options.advance);
    // The file this run wrote: printed from the preview into the PDF file, or saved
    // from it under a name of the user's ("Shrani kot PDF"); the last one counts.
    auto wrote = std::make_shared<QString>();
    // The two callbacks share `wrote`: the last one stores each file name as it is written, and
    // the first reads it when the run has ended.
    runProformaPrint(
        context, options, ProformaLayout::Detailed,
        [wrote, done = std::move(done)](ui::Response) {
            // The file must also still exist at the end, so a name alone is not enough; otherwise
            // the caller gets an empty one, which mailProformaPdf treats as nothing written.
            if (done)
                done(!wrote->isEmpty() && QFileInfo::exists(*wrote) ? *wrote : QString());
        },
        options.advance ? printnames::kAdvanceDetailed : printnames::kDetailed,
        [wrote](const QString& file) { *wrote = file; });
}

void IzpisAvansRacunDvojno(ui::WindowContext& context, ProformaPrintOptions options, ui::Continuation done)
{
    // Set here as well, so a caller's options print as an advance invoice whatever they said
    // before.
    options.advance = true;
    runProformaPrint(context, options, ProformaLayout::Detailed, std::move(done), printnames::kAdvanceDetailed);
}

void IzpisAvansRacunEnojno(ui::WindowContext& context, ProformaPrintOptions options, ui::Continuation done)
{
    options.advance = true;
    runProformaPrint(context, options, ProformaLayout::Simple, std::move(done), printnames::kAdvanceSimple);
}

void OknoIzpisAvansnegaRacuna(ui::WindowContext& context, ui::Request, ui::Continuation done)
{
    // The window has neither the choice of offer nor a box for prices: runProformaPrint supplies
    // the former and printProforma always prints the latter.
    OptionWindowDeclaration d{
        .procedure = printnames::kAdvanceWindow,
        .title = printnames::kAdvanceTitle,
        .fields = {numberOfDocument(QStringLiteral("Številka:"), context.values), remarkField(true)},
        .startCaption = QStringLiteral("  IZPIS  [F5]"),
        .cancelCaption = QStringLiteral(" Prekliči"),
        .report = [] { return ReportProcedure{}; },
    };
    d.instead = [](ui::WindowContext& c) {
        ProformaPrintOptions o = chosenOptions(c.values);
        // Must be set before either print is called, since the handed values do not say that the
        // document is an advance invoice.
        o.advance = true;
        if (ProformaPrintSettings::fromGlobals().detailed)
            IzpisAvansRacunDvojno(c, o);
        else
            IzpisAvansRacunEnojno(c, o);
    };
    openOptionWindow(context, std::move(d), std::move(done));
}

void installProformaPrint()
{
    // The mail procedures are installed along with the print windows, so one call makes all four
    // names known to the lists.
    installProformaMail();
    shell::installWindowProcedure(printnames::kWindow, OknoIzpisPredracuna);
    shell::installWindowProcedure(printnames::kAdvanceWindow, OknoIzpisAvansnegaRacuna);
}

}  // namespace proforma
