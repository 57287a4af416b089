// The special invoice layout read from the engine's page model: the bands of each
// invoice of the fixture, their places on the page, "Stran:" with "n od m" on every
// page, the totals from the document-amount routine, the VAT entries by (rate,
// reverse-charge rate), the firm, customer and payment texts of this layout; the
// write-back after a completed run only; and the options window starting it with its
// copies.

#include "invoiceprint/printwindow.h"
#include "invoiceprint/specialinvoice.h"
#include "printfixture.h"

namespace test_specialinvoice {

using namespace printtest;
using platform::report::PageModel;
using platform::report::PlacedText;
using platform::ui::Response;

class SpecialInvoiceTest : public PrintTest {
protected:
    // These three invoices add to the rows the base fixture already holds. Invoice 63 gets no line
    // on purpose: the write-back test and the by-name test expect it to end without a preview.
    SpecialInvoiceTest()
    {
        // F: a credit note; G: paid in advance; H: no lines.
        invoice(60, 51, "D", "", "", "0");
        line(60, 51, 1, "1", "40", "0", "22");
        invoice(62, 51, "B", "", "", "1000");
        line(62, 51, 1, "1", "5", "0", "22");
        invoice(63, 51, "B", "", "", "0");
    }
    // The registration under kVele1 lives in the shell, outside the fixture, so it would outlast
    // the test. The options-window test expects printing to be unavailable before it installs
    // anything, which a leftover procedure could upset.
    ~SpecialInvoiceTest() override { shell::installWindowProcedure(kVele1, {}); }

    // Firm 2: the same firm without a logo, with `stamp` beside its text header.
    void firmWithoutLogo(const QString& stamp = {})
    {
        // An empty `stamp` leaves LOGOTIPZIG blank, so the text header is printed without a
        // picture beside it.
        add(u"APPINS", {{u"SIFRAPODJETJA", std::int64_t{2}}, {u"NAZIVPODJETJA", QStringLiteral("Veletrgovina Čuk")},
                        {u"PRAVNAOBLIKA", QStringLiteral("D.O.O.")}, {u"STEVILKASRG", QStringLiteral("1/2345")},
                        {u"OSNOVNIKAPITAL", d("7500")}, {u"LOGOTIPZIG", stamp}});
        add(u"APPINRA", {{u"SIFRAPODJETJA", std::int64_t{2}}, {u"SIFRAPOSLOVNEGARACUNA", std::int64_t{1}},
                         {u"STEVILKARACUNA", QStringLiteral("0201 0001 2345 678")}, {u"SIFRABANKE", std::int64_t{1}}});
        // The rows alone change nothing for a print until the current firm is switched. A test
        // that saves the globals to restore them later has to do so after this call.
        shell::globals().SifraFirme = 2;
    }

    // The print reports through a callback. `run` supplies that callback and hands the result
    // back, so the tests can treat the print as a plain call.
    PrintResult special(const InvoicePrintJob& j)
    {
        return run([&](PrintDone done) { printSpecialInvoice(context_, j, done); });
    }

    // Prints the job and returns the page model the recording preview received for it. It expects
    // a completed print with exactly one new preview; otherwise the expectations fail and an empty
    // model keeps the caller from reading a missing element.
    PageModel pagesOf(const InvoicePrintJob& j)
    {
        // `previewed_` grows over the prints of a test, so the check compares with the size before
        // this print instead of with 1.
        const std::size_t before = previewed_.size();
        EXPECT_EQ(special(j).outcome, PrintOutcome::Printed);
        EXPECT_EQ(previewed_.size(), before + 1);
        return previewed_.size() > before ? previewed_.back() : PageModel();
    }

    // Formats an amount with the picture the printed texts are compared against. The padding is
    // trimmed so that the result can equal a whole cell of a printed line.
    static QString plain(const Decimal& v) { return platform::Picture::parse(u"@N-15`2").format(v).trimmed(); }

    // The place of the first text that reads `text` on page `page`.
    static std::optional<QRectF> placeOf(const PageModel& pages, const QString& text, int page = 0)
    {
        // Texts are compared whole apart from outer blanks, so "Stran" would not find "Stran:".
        // With `page` 0 the first match on any page counts.
        for (const PlacedText& t : pages.texts())
            if (t.text.trimmed() == text && (page == 0 || t.page == page))
                return t.place;
        return std::nullopt;
    }
    static std::optional<QPointF> imageAt(const PageModel& pages, const QString& file)
    {
        // Page numbers start at 1. The first image with this file name wins, and the result is
        // empty when no page carries it.
        for (int n = 1; n <= pages.pageCount(); ++n)
            for (const auto& image : pages.page(n).images)
                if (image.file == file)
                    return image.place.topLeft();
        return std::nullopt;
    }
};

// Where a text is, as (x, y) in mm from the sheet's top left.
void expectAt(const std::optional<QRectF>& place, double x, double y, const char* what)
{
    // A fatal assertion leaves this helper but not the test that called it. It stops the two lines
    // below from reading an empty place, while the caller goes on with its next check.
    ASSERT_TRUE(place) << what;
    EXPECT_NEAR(place->left(), x, 0.01) << what;
    EXPECT_NEAR(place->top(), y, 0.01) << what;
}

// Selects whether the totals band with the seller's block ("Prodajalec:", the picture and the ZOI
// text) is expected.
enum class Totals : std::uint8_t { Plain, Fiscal };
// Selects what ends the document. The two payment forms differ in the distance from the totals to
// the signature, and CreditNote expects the VAT notice for credit notes and skips the signature
// check.
enum class Closing : std::uint8_t { Payment, FiscalPayment, CreditNote };

TEST_F(SpecialInvoiceTest, BandsPlacesAndTextsOfEachInvoice)
{
    struct Case {
        const char* name;
        int number, kind;
        // 0 leaves the job's copy numbers as `job` made them; another value becomes the single
        // numbered copy.
        std::uint16_t copy;
        const char* payment;  // the options' payment way
        bool english;
        int pages;
        Totals totals;
        Closing closing;
        const char* title;
        std::vector<const char*> present, absent;
    };
    // Number 57 appears under kinds 51 and 52 with different delivery notes, so a lookup by number
    // alone would show up as 101-05.03.24 in the second. Invoice 58 is printed with and without a
    // copy number, because the line "KOPIJA RAČUNA št.:" must vanish completely in the latter case
    // and not print a 0.
    const Case cases[] = {
        {"A", 57, 51, 0, "B", false, 3, Totals::Plain, Closing::Payment, "RAČUN št. 57 - 1234 - 2024",
         {"Znesek nakažite na naš račun - IBAN SI56 0201 0001 2345 678   sklic na št.:  1234 - 200057",
          "Koda namena plačila : GDSV", "Rok plačila: 13.03.2024", "### - DDV ni obračunan.",
          "Obrnjena davčna obveznost po 76.a členu ZDDV-1 !", "110-05.03.24, 111-05.03.24, 112-05.03.24,"},
         {"Prodajalec:"}},
        {"B confirmed, copy 2", 58, 51, 2, "B", false, 1, Totals::Fiscal, Closing::FiscalPayment,
         "RAČUN št. 58 - 1234 - 2024",
         {"KOPIJA RAČUNA št.: 2", "ZOI: ZOI0123456789abcdef", "EOR : a1b2c3d4-e5f6-4711-8899-aabbccddeeff", "GOTOVINA",
          "Prodajalec:", "Špela Žnidar"},
         {"Račun plačan v GOTOVINI na blagajni prodajalne.", "### - DDV ni obračunan.", "Dobavnice:"}},
        {"B confirmed, no copy number", 58, 51, 0, "B", false, 1, Totals::Fiscal, Closing::FiscalPayment,
         "RAČUN št. 58 - 1234 - 2024", {"ZOI: ZOI0123456789abcdef"}, {"KOPIJA RAČUNA št.: 0", "KOPIJA RAČUNA št.:"}},
        {"C, no delivery notes", 59, 51, 0, "B", false, 1, Totals::Plain, Closing::Payment,
         "RAČUN št. 59 - 1234 - 2024", {"Koda namena plačila : GDSV"}, {"Dobavnice:", "ZOI:"}},
        {"57 of kind 52", 57, 52, 0, "B", false, 1, Totals::Plain, Closing::Payment, "RAČUN št. 57 - 1234 - 2024",
         {"Dobavnice: 900-05.03.24, 901-05.03.24,"}, {"101-05.03.24"}},
        {"F, English credit note", 60, 51, 0, "D", true, 1, Totals::Plain, Closing::CreditNote,
         "CREDIT NOTE 60 - 1234 - 2024", {"Total :", "TOTAL DUE :"}, {"Rok plačila:", "ZA PLAČILO v EUR :"}},
        {"G, paid in advance", 62, 51, 0, "B", false, 1, Totals::Plain, Closing::Payment,
         "RAČUN št. 62 - 1234 - 2024", {"RAČUN JE PLAČAN V CELOTI.", "---"}, {"Koda namena plačila : GDSV"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InvoicePrintJob j = job(c.number, c.kind);
        if (c.copy != 0)
            j.copyNumbers = {c.copy};
        j.options.nacinPlacila = QString::fromUtf8(c.payment);
        j.options.angl = c.english;
        const PageModel pages = pagesOf(j);
        // The loop over the pages below relies on this count, so a mismatch ends the whole test,
        // including the cases still to come.
        ASSERT_EQ(pages.pageCount(), c.pages);
        const QStringList texts = allTexts(pages);
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.title)));
        for (const char* t : c.present)
            EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
        for (const char* t : c.absent)
            EXPECT_FALSE(texts.contains(QString::fromUtf8(t))) << t;

        // Every page: "Stran:" and "n od m" in the header, the number in the footer.
        for (int n = 1; n <= c.pages; ++n) {
            // Passing the page number matters here: without it the search would return the first
            // page's text each time and a header missing on page 2 or 3 would go unnoticed.
            expectAt(placeOf(pages, QStringLiteral("Stran:"), n), 169, 42, "Stran:");
            expectAt(placeOf(pages, QStringLiteral("%1 od %2").arg(n).arg(c.pages), n), 179, 42, "n od m");
            expectAt(placeOf(pages, QString::number(n), n), 100, 266, "footer page");
        }
        // The address block in the flow under the logos, on the first page only.
        expectAt(placeOf(pages, QString::fromUtf8(c.title)), 119, 49 + 34 + 2, "title");
        // The title and the customer share the same base of 49 + 34 = 83 mm: the title stands 2
        // below it at 85, the customer 4 below it at 87.
        expectAt(placeOf(pages, QStringLiteral("Čevljarstvo Šuštar Žiga")), 28, 49 + 34 + 4, "customer");
        const std::optional<QPointF> logo = imageAt(pages, logo_);
        ASSERT_TRUE(logo);
        EXPECT_NEAR(logo->x(), 23, 0.01);
        // Any height from 50 up to but not including 80 is accepted, so the logo has to lie within
        // that strip above the address block while its exact place there stays open.
        EXPECT_TRUE(logo->y() >= 50 && logo->y() < 80);
        // The column heading is expected once per document, also for A with its three pages, so it
        // must not repeat on the following pages.
        EXPECT_EQ(texts.count(QStringLiteral("Poz.")), 1);

        // Totals from the document-amount routine.
        const invoices::DocumentAmounts amounts = amountsOf(invoiceId(c.number, c.kind));
        const QString label = c.english ? QStringLiteral("Total :") : QStringLiteral("Vrednost z DDV :");
        ASSERT_EQ(linesOf(pages, label).size(), 1u);
        EXPECT_TRUE(linesOf(pages, label).front().contains(plain(amounts.gross)));
        // This label is looked up in Slovenian for the English credit note as well; just the total
        // above switches to "Total :".
        EXPECT_TRUE(linesOf(pages, QStringLiteral("Skupaj brez DDV :")).front().contains(plain(amounts.beforeDiscount)));

        // The totals band, the delivery-note band printed always, and the last band.
        const bool fiscal = c.totals == Totals::Fiscal;
        EXPECT_EQ(texts.contains(QStringLiteral("Prodajalec:")), fiscal);
        // The notice about the lost right to deduct VAT must appear on the credit note and be
        // missing from all the other cases.
        EXPECT_EQ(texts.contains(QStringLiteral("Skladno z določili 39. člena ZDDV-1 vas obveščamo, da za izkazan "
                                                "znesek DDV na dobropisu nimate pravice do odbitka DDV.")),
                  c.closing == Closing::CreditNote);
        if (c.closing != Closing::CreditNote) {
            const std::optional<PlacedText> totals = pages.find(QStringLiteral("Predplačilo:"));
            const std::optional<PlacedText> signedBy = pages.find(QStringLiteral("Fakturiral-a:"));
            ASSERT_TRUE(totals && signedBy);
            // The totals band, SEZNAMDOBAVNIC (13 high, printed always), then the
            // payment band with the seller's row at 29, or the short one at 18.
            const double expected = c.closing == Closing::FiscalPayment ? -2 + 49 + 13 + 18 : 19 + 13 + 29;
            // Heights on different pages cannot be subtracted, so the distance is checked when no
            // page break falls between the bands. It is 19 + 13 + 29 = 61 mm for the plain payment
            // band and -2 + 49 + 13 + 18 = 78 mm for the fiscal one.
            if (totals->page == signedBy->page) {
                EXPECT_NEAR(signedBy->place.top() - totals->place.top(), expected, 0.01);
            }
            EXPECT_NEAR(signedBy->place.left(), 15 + 13, 0.01);
        }
        if (fiscal) {
            // The fiscal block is measured from "Prodajalec:", not from the sheet, because it
            // moves with the length of the invoice. The picture starts 9 mm above that text at x =
            // 91, and the ZOI text is level with it at x = 130.
            EXPECT_EQ(*imageAt(pages, picture_), QPointF(15 + 76, placeOf(pages, QStringLiteral("Prodajalec:"))->top() - 9));
            expectAt(placeOf(pages, QStringLiteral("ZOI: ZOI0123456789abcdef")), 15 + 115,
                     placeOf(pages, QStringLiteral("Prodajalec:"))->top(), "ZOI");
        }
    }
}

TEST_F(SpecialInvoiceTest, VatEntriesKeepExemptAndReverseChargeApart)
{
    // A's lines of rate 0: an exempt one, then a reverse-charged one at 22 %.
    const PageModel pages = pagesOf(job(57));
    const invoices::DocumentAmounts amounts = amountsOf(invoiceId(57));
    // Each element is one printed row carrying this label, split into its texts. Both sizes are
    // asserted because the loop below indexes the rows and the amount groups together.
    const std::vector<QStringList> entries = linesOf(pages, QStringLiteral("Osnova  in  znesek DDV"));
    ASSERT_EQ(entries.size(), 4u);
    ASSERT_EQ(amounts.groups.size(), 4u);
    struct Row {
        const char* rate;       // right side, blank for 0
        const char* obrRate;    // left side, blank for none
        bool reverse;
    };
    // The rows stand in the order of the amount groups. The last two both come from lines of rate
    // 0 and are kept apart by the reverse-charge rate alone: grouping by rate only would merge
    // them into one entry.
    const Row rows[] = {{"9,50 %", "", false}, {"22,00 %", "", false}, {"", "", false}, {"22,00 %", "22,00 %", true}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const invoices::VatGroup& g = amounts.groups[i];
        const QStringList& e = entries[i];
        EXPECT_EQ(e.contains(QStringLiteral("Obr. dav. obv. :")), rows[i].reverse);
        // Row 1 has the rate once, giving 1 + 0 = 1. Row 3 shows it on both sides, giving 1 + 1 =
        // 2. Rows 0 and 2 have another rate or none and expect 0.
        EXPECT_EQ(e.count(QStringLiteral("22,00 %")), QString::fromUtf8(rows[i].rate) == u"22,00 %" ? 1 + rows[i].reverse : 0);
        EXPECT_EQ(e.contains(QStringLiteral("9,50 %")), i == 0);
        if (rows[i].reverse) {
            EXPECT_TRUE(e.contains(plain(g.reverseBase)));
            EXPECT_TRUE(e.contains(plain(g.reverseVat)));
            EXPECT_EQ(e.count(plain(g.reverseBase)), 1);  // its base on the right is blank
        } else {
            EXPECT_TRUE(e.contains(plain(g.base)));
        }
    }
    // 50,00 is the base of the exempt line by itself. If the reverse-charged line were added to
    // it, this figure would no longer be the one printed.
    EXPECT_TRUE(entries[2].contains(QStringLiteral("50,00")));  // the exempt line alone
    // "###" only on the reverse-charged line.
    EXPECT_EQ(allTexts(pages).count(QStringLiteral("###")), 1);
    EXPECT_TRUE(linesOf(pages, QStringLiteral("###")).front().contains(QStringLiteral("25,0000")));
}

TEST_F(SpecialInvoiceTest, FirmHeaderAtItsFixedPlaceOnTheFirstPageOnly)
{
    QImage stamp(38, 24, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled. The picture has to be saved before
    // the firm row is written, since the row refers to it by path.
    stamp.fill(Qt::red);
    const QString stampFile = folder_.file(QStringLiteral("stamp.png"));
    stamp.save(stampFile);
    firmWithoutLogo(stampFile);
    struct Case {
        bool headerLine;
    };
    // The same invoice is printed without and with the header line, so the remaining places are
    // shown not to depend on RACUNCRTA.
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.headerLine);
        shell::globals().RACUNCRTA = c.headerLine ? 1 : 0;
        const PageModel pages = pagesOf(job(57));
        // Invoice 57 took three pages under the firm with a logo. Here its title starts at 51 mm
        // instead of 49 + 34 + 2 = 85, and the space gained brings it down to two.
        ASSERT_EQ(pages.pageCount(), 2);
        expectAt(placeOf(pages, QStringLiteral("Veletrgovina Čuk d.o.o.")), 67, 11, "firm");
        expectAt(placeOf(pages, QStringLiteral("Šmartinska 12, 1000 Ljubljana")), 67, 16, "GLAVA1");
        // The count runs over both pages, so 1 together with the place found above means that the
        // second page does not repeat the firm header.
        EXPECT_EQ(allTexts(pages).count(QStringLiteral("Veletrgovina Čuk d.o.o.")), 1);
        EXPECT_EQ(*imageAt(pages, stampFile), QPointF(26, 10));
        EXPECT_EQ(pages.page(2).images.size(), 0u);
        // The body starts right under the page header.
        expectAt(placeOf(pages, QStringLiteral("RAČUN št. 57 - 1234 - 2024")), 119, 51, "title");
        const auto& lines = pages.page(1).lines;
        const bool hasHeaderLine = std::any_of(lines.begin(), lines.end(), [](const platform::report::PageLine& l) {
            return l.from == QPointF(17, 34) && l.to == QPointF(197, 34);
        });
        EXPECT_EQ(hasHeaderLine, c.headerLine);
        // The empty rows push the body down, not the header.
        EXPECT_TRUE(pages.textsOf(2).contains(QStringLiteral("Stran:")));
    }
}

TEST_F(SpecialInvoiceTest, FirmCustomerAndDocumentTextsOfThisLayout)
{
    firmWithoutLogo();
    struct Case {
        const char* name;
        // Runs after the common reset, so a case states just what differs from the default firm,
        // customer and invoice.
        std::function<void()> setup;
        std::vector<const char*> present, absent;
    };
    // The expected texts are whole printed lines, so a changed blank or comma fails too. The
    // default title reads "59 - 1234 - 2024", while scheme LK turns it into "2024 - 59 - 1234". A
    // second phone also changes the word "Telefon" to "Telefoni".
    const Case cases[] = {
        {"firm and warehouse", [] {},
         {"Telefon: 01 123 45 67, faks: 01 123 45 68", "E-naslov: info@cuk.si, Internet: www.cuk.si",
          "Ident. štev. za DDV:  SI12345678   Zavezanec: DA", "Skladišče Žalec, , Žalec", "Tel.: , faks: ,E-naslov:",
          "Veletrgovina Čuk, Šmartinska 12, 1000 Ljubljana, osnovni kapital podjetja 7.500,00",
          "ID DDV:  SI87654321", "Šifra kupca: 1234", "3000    Celje", "Žalec, 05.03.2024"},
         {"Telefoni: 01 123 45 67, faks: 01 123 45 68"}},
        {"second phone", [] { shell::globals().TelefonFirme2 = "02 999 88 77"; },
         {"Telefoni: 01 123 45 67, 02 999 88 77, faks: 01 123 45 68"}, {}},
        {"footer lines of the settings are not used",
         [] {
             shell::globals().SPODNJAVRSTA1 = "Spodaj ena";
             shell::globals().SPODNJAVRSTA2 = "Spodaj dva";
         },
         {"Veletrgovina Čuk, Šmartinska 12, 1000 Ljubljana, osnovni kapital podjetja 7.500,00"},
         {"Spodaj ena", "Spodaj dva"}},
        {"customer not a VAT payer", [this] { runSql("UPDATE sfpartn SET ddv = 'N'"); },
         {"Davčna štev.: 87654321"}, {"Davčna štev.: 87654321  NI zavezanec"}},
        {"final consumer", [this] { runSql("UPDATE sfpartn SET ddv = 'N', davcnastevilka = ''"); },
         {"Končni potrošnik"}, {}},
        {"foreign customer has no country line",
         [this] { runSql("UPDATE sfpartn SET drzava = 'AT', nazivdrzave = 'Avstrija'"); }, {}, {"Avstrija"}},
        {"reference scheme LK", [] { shell::globals().SKLICSISTEM = "LK"; }, {"RAČUN št. 2024 - 59 - 1234"}, {}},
        {"cash invoice", [this] { runSql("UPDATE racuni SET nacinplacila = 'G' WHERE stevilkadokumenta = 59"); },
         {"Račun plačan v GOTOVINI na blagajni prodajalne."}, {"Rok plačila: 13.03.2024", "Koda namena plačila : GDSV"}},
        {"all accounts and no reference do not apply",
         [] { shell::globals().VSITRRNARACUNU = 1; },
         {"Znesek nakažite na naš račun - IBAN SI56 0201 0001 2345 678   sklic na št.:  1234 - 200059",
          "Koda namena plačila : GDSV"},
         {}},
    };
    // Saved after `firmWithoutLogo`, so restoring it keeps firm 2 selected.
    const shell::Globals start = shell::globals();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset has to come before `setup`; the other way round it would wipe out the case's
        // own change. Globals and database rows both outlive a case, so both are put back.
        shell::globals() = start;
        runSql("UPDATE sfpartn SET ddv = 'D', davcnastevilka = '87654321', drzava = 'SI', nazivdrzave = 'Slovenija'");
        // The cash case sets this field to 'G', and a completed print can store a payment way too,
        // so it is set again before each case.
        runSql("UPDATE racuni SET nacinplacila = 'B' WHERE stevilkadokumenta = 59");
        c.setup();
        InvoicePrintJob j = job(59);
        // Set for all the cases: the last one still expects the reference "1234 - 200059", which
        // shows that this layout does not follow the option.
        j.options.brezSklica = true;
        const QStringList texts = allTexts(pagesOf(j));
        for (const char* t : c.present)
            EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t << "\n" << texts.join(u'|').toStdString();
        for (const char* t : c.absent)
            EXPECT_FALSE(texts.contains(QString::fromUtf8(t))) << t;
    }
}

TEST_F(SpecialInvoiceTest, InvoiceAfterAConfirmedOneHasNoFiscalBlock)
{
    // The order is the point of this test. The confirmed invoice is printed first, so a fiscal
    // text or picture kept from it would turn up in the print of 59.
    InvoicePrintJob b = job(58);
    b.copyNumbers = {1};
    const QStringList first = allTexts(pagesOf(b));
    EXPECT_TRUE(first.contains(QStringLiteral("ZOI: ZOI0123456789abcdef")));
    const PageModel c = pagesOf(job(59));
    const QStringList texts = allTexts(c);
    EXPECT_FALSE(texts.contains(QStringLiteral("Prodajalec:")));
    EXPECT_FALSE(texts.contains(QStringLiteral("GOTOVINA")));
    // The code behind "ZOI" differs between invoices, so the start of the text is tested; an exact
    // comparison would miss a block printed with another or an empty code.
    EXPECT_FALSE(std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.startsWith(u"ZOI"); }));
    EXPECT_FALSE(imageAt(c, picture_));
}

TEST_F(SpecialInvoiceTest, WrittenBackAfterACompletedRunOnly)
{
    struct Case {
        const char* name;
        int number;
        std::function<void(PrintOutputs&)> outputs;
        PrintOutcome outcome;
        // Whether the print date, payment way, copy number and premises mark must be stored. It is
        // separate from `outcome`, because a print can end as Printed and still find no row to
        // write to.
        bool written;
        const char* message;  // shown, or nothing
    };
    // Closing the preview without printing counts as a completed run and is written back. The case
    // that deletes invoice 59 has to stay last: the reset in the loop updates rows but does not
    // bring a deleted one back.
    const Case cases[] = {
        {"printed from the preview", 59, {}, PrintOutcome::Printed, true, nullptr},
        {"preview closed unprinted", 58,
         [](PrintOutputs& o) {
             o.preview = [](const PageModel&, const platform::report::PreviewOptions&, QWidget*,
                            std::function<void()> closed) { closed(); };
         },
         PrintOutcome::Printed, true, nullptr},
        {"cancelled", 59,
         [](PrintOutputs& o) { o.passStarting = [](platform::report::PassController& pass) { pass.cancel(); }; },
         PrintOutcome::Cancelled, false, "|Report was canceled!|"},
        {"no lines", 63, {}, PrintOutcome::NotFound, false, "There are no records available to process."},
        {"missing", 77, {}, PrintOutcome::NotFound, false, "There are no records available to process."},
        {"deleted while the preview is open", 59,
         [this](PrintOutputs& o) {
             // The row goes away after the pages were built and before `closed` lets the run
             // continue, so the write-back meets a missing invoice and reports it.
             o.preview = [this](const PageModel&, const platform::report::PreviewOptions&, QWidget*,
                                std::function<void()> closed) {
                 runSql("DELETE FROM racuni WHERE stevilkadokumenta = 59 AND vrstaprometa = 51");
                 closed();
             };
         },
         PrintOutcome::Printed, false, " Napaka pri čitanju računa 59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The condition on `zoi` leaves the confirmed invoice 58 untouched, so its payment way 'G'
        // is still there for the check below.
        runSql("UPDATE racuni SET datumizpisadokumenta = 0, stevkopija = 0, nacinplacila = 'B', "
               "nacindodeljevanjastevilk = '', oznakaposlovniprostor = '', oznakanaprave = '' WHERE zoi = ''");
        messages_.clear();
        // A fresh set for each case, so that a preview or cancel hook of one case does not stay
        // active in the next.
        PrintOutputs o = recordingOutputs();
        if (c.outputs)
            c.outputs(o);
        setPrintOutputs(o);
        InvoicePrintJob j = job(c.number);
        // Differs from the 'B' just stored, which makes a write-back visible: an unconfirmed
        // invoice ends with 'D' when written and keeps 'B' when not.
        j.options.nacinPlacila = QStringLiteral("D");
        if (c.number == 58)
            j.copyNumbers = {3};
        EXPECT_EQ(special(j).outcome, c.outcome);
        const invoices::InvoiceId id = invoiceId(c.number);
        if (c.written) {
            EXPECT_EQ(storedField(id, "datumizpisadokumenta"), QString::number(kToday));
            // A confirmed invoice keeps its payment way.
            EXPECT_EQ(storedField(id, "nacinplacila"), c.number == 58 ? QStringLiteral("G") : QStringLiteral("D"));
            EXPECT_EQ(storedField(id, "stevkopija"), c.number == 58 ? QStringLiteral("3") : QStringLiteral("0"));
            EXPECT_EQ(storedField(id, "oznakaposlovniprostor"), QStringLiteral("TRG1"));
        } else if (c.number != 77 && c.name != std::string("deleted while the preview is open")) {
            EXPECT_EQ(storedField(id, "datumizpisadokumenta"), QStringLiteral("0"));
            EXPECT_EQ(storedField(id, "nacinplacila"), QStringLiteral("B"));
            EXPECT_EQ(storedField(id, "oznakaposlovniprostor"), QString());
        }
        if (c.message) {
            EXPECT_TRUE(hasMessage(QString::fromUtf8(c.message))) << c.message;
        }
    }
}

TEST_F(SpecialInvoiceTest, ChangeOfAnotherStationWhileThePreviewIsOpenIsKept)
{
    PrintOutputs o = recordingOutputs();
    o.preview = [this](const PageModel&, const platform::report::PreviewOptions&, QWidget*,
                       std::function<void()> closed) {
        // The change lands after the invoice was read for printing and before the run is
        // completed. Writing back the whole row as it was first read would overwrite 99999; both
        // this value and the new print date must be there at the end.
        runSql("UPDATE racuni SET datumvalute = 99999 WHERE stevilkadokumenta = 59 AND vrstaprometa = 51");
        closed();
    };
    setPrintOutputs(o);
    ASSERT_EQ(special(job(59)).outcome, PrintOutcome::Printed);
    EXPECT_EQ(storedField(invoiceId(59), "datumvalute"), QStringLiteral("99999"));
    EXPECT_EQ(storedField(invoiceId(59), "datumizpisadokumenta"), QString::number(kToday));
}

TEST_F(SpecialInvoiceTest, OptionsWindowStartsItWithItsCopies)
{
    shell::globals().VRSTAIZPISARACUNA = "P";
    {
        // The window is confined to its own block, so it is gone before the print is installed and
        // the later windows start afresh.
        PrintOptionsController window(context_, invoices::PrintCall{invoiceId(59), 2, 0, QString(), 0});
        EXPECT_FALSE(window.printAvailable());  // not installed yet
    }
    installInvoicePrint();
    struct Case {
        int number;
        std::vector<QString> copyLines;  // the numbered copies shown, one document each
        int jobCopies;                   // what the preview's print proposes
        const char* stored;              // RACUNI:STEVKOPIJA
    };
    // Three copies are asked for in both cases. Invoice 59 gives one document and leaves the 3 to
    // the preview's print. Invoice 58 gives three numbered documents in one preview, which then
    // proposes 1; otherwise nine sheets would come out.
    const Case cases[] = {
        {59, {}, 3, "0"},
        {58,
         {QStringLiteral("KOPIJA RAČUNA št.: 1"), QStringLiteral("KOPIJA RAČUNA št.: 2"),
          QStringLiteral("KOPIJA RAČUNA št.: 3")},
         1, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        previewed_.clear();
        previewCopies_.clear();
        PrintOptionsController window(context_, invoices::PrintCall{invoiceId(c.number), 2, 0, QString(), 0});
        EXPECT_TRUE(window.printAvailable());
        window.options().copies = 3;
        bool finished = false;
        Response answer = Response::None;
        // `finished` is set after `answer`, so the answer is in place once the wait ends. The
        // callback refers to locals of this loop pass, so the pass has to wait for it before going
        // on.
        window.print([&](Response r) {
            answer = r;
            finished = true;
        });
        ASSERT_TRUE(reporttest::waitFor([&] { return finished; }));
        EXPECT_EQ(answer, Response::Completed);
        ASSERT_EQ(previewed_.size(), 1u);
        EXPECT_EQ(previewCopies_.front(), c.jobCopies);
        const QStringList texts = allTexts(previewed_.front());
        for (const QString& line : c.copyLines)
            EXPECT_EQ(texts.count(line), 1) << line.toStdString();
        // Each document here has one page, so the header text counts the documents: max(1, 0) = 1
        // for 59 and max(1, 3) = 3 for 58.
        EXPECT_EQ(texts.count(QStringLiteral("Stran:")), std::max<int>(1, int(c.copyLines.size())));
        EXPECT_EQ(storedField(invoiceId(c.number), "stevkopija"), QString::fromUtf8(c.stored));
        EXPECT_EQ(storedField(invoiceId(c.number), "datumizpisadokumenta"), QString::number(kToday));
    }
    // Read after both cases: the three rows belong to the numbered copies of 58, and the three
    // plain copies of 59 leave none.
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT stevilka FROM rackop ORDER BY id")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

TEST_F(SpecialInvoiceTest, ReachedByNameWithTheInvoiceOfTheContext)
{
    installSpecialInvoice();
    const platform::ui::WindowProcedure* procedure = shell::windowProcedure(kVele1);
    // Checks the pointer and then the function behind it, since a registered but empty procedure
    // could not be called below.
    ASSERT_TRUE(procedure && *procedure);
    struct Case {
        int number;
        Response answer;
        std::size_t previews;
    };
    // Invoice 63 has no lines, so its run answers Cancelled, shows no preview and leaves the print
    // date at 0.
    for (const Case c : {Case{59, Response::Completed, 1}, Case{63, Response::Cancelled, 0}}) {
        SCOPED_TRACE(c.number);
        previewed_.clear();
        // The procedure takes no invoice as an argument. It has to find it in the context's
        // values, so the call is stored there before the start and removed once the answer has
        // arrived.
        invoices::PrintCall{invoiceId(c.number), 2, 0, QString(), 0}.copyInto(context_.values);
        bool finished = false;
        Response answer = Response::None;
        (*procedure)(context_, platform::ui::Request::None, [&](Response r) {
            answer = r;
            finished = true;
        });
        ASSERT_TRUE(reporttest::waitFor([&] { return finished; }));
        invoices::PrintCall::forget(context_.values);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(previewed_.size(), c.previews);
        EXPECT_EQ(storedField(invoiceId(c.number), "datumizpisadokumenta"),
                  c.previews ? QString::number(kToday) : QStringLiteral("0"));
    }
}

}  // namespace test_specialinvoice
