// The alphabetical invoice layouts: lines by name, their page fields and places, the
// notices and write-back of their previewer, the copies and the PDF of the preview.

#include <QProcess>

#include "invoiceprint/alphabeticalinvoice.h"
#include "invoiceprint/printwindow.h"
#include "platform/report/reportrun.h"
#include "printfixture.h"

namespace test_alphabeticalinvoice {

using namespace printtest;
using platform::report::PageModel;
using platform::report::PlacedText;
using platform::report::PreviewOptions;

// Adds two invoices to the seeded ones and puts a second preview recorder around the first, which
// also keeps the preview options and lets a test act while the preview counts as open.
class AlphabeticalTest : public PrintTest {
protected:
    AlphabeticalTest()
    {
        // D: names out of order, one differing from another only in case, with an exempt
        // line (0/0) and a reverse-charge line (0/22).
        invoice(61, 51, "B", "", "", "0");
        const struct {
            int position;
            const char* name;
            const char* rate;
            const char* reverse;
        } lines[] = {{1, "V", "22", "0"}, {2, "M", "22", "0"}, {3, "P", "0", "0"}, {4, "Č", "0", "22"},
                     {5, "C", "9.5", "0"}, {6, "m", "22", "0"}};
        for (const auto& l : lines) {
            line(61, 51, l.position, "2", "10", "0", l.rate, l.reverse);
            // line() derives the name from the position, so the wanted name is written over it
            // afterwards. Number and position are enough to find the row, because 61 exists under
            // a single kind.
            runSql(QStringLiteral("UPDATE racprome SET naziv = '%1' WHERE stevilkadokumenta = 61 AND "
                                  "postavkadokumenta = %2")
                       .arg(QString::fromUtf8(l.name))
                       .arg(l.position)
                       .toUtf8()
                       .constData());
        }
        // E: an invoice without lines.
        invoice(62, 51, "B", "", "", "0");

        PrintOutputs o = recordingOutputs();
        // The base recorder is copied out before o.preview is overwritten, so the wrapper can
        // still call it.
        auto recordPreview = o.preview;
        o.preview = [this, recordPreview](const PageModel& pages, const PreviewOptions& options, QWidget* w,
                                          std::function<void()> closed) {
            options_.push_back(options);
            // Runs before recordPreview, which calls `closed`; whatever the hook changes in the
            // database therefore happens before the run learns that the preview has ended.
            if (whilePreviewed_)
                whilePreviewed_();
            recordPreview(pages, options, w, std::move(closed));
        };
        // The returned outputs are the base recorders and can be dropped, since the base
        // destructor restores the ones from before the fixture.
        setPrintOutputs(o);
    }
    ~AlphabeticalTest() override
    {
        // The registrations live outside the test object. Both are set to empty procedures whether
        // or not the test installed them, so that later tests start without them.
        shell::installWindowProcedure(kVele1ABC, {});
        shell::installWindowProcedure(kVele2ABC, {});
    }

    // The two layouts and where their anchors stand (mm from the sheet's top left).
    struct Variant {
        const char* name;
        void (*print)(platform::ui::WindowContext&, InvoicePrintJob, PrintDone);
        double positionX;  // the line-number column
        double eanHeadingX;
        QPointF pageField;  // "n od m"
    };
    // The order matters: tests take index 0 for the special layout and index 1 for the general
    // one.
    static std::vector<Variant> variants()
    {
        return {{"Vele1ABC", printSpecialAlphabetical, 16, 20, {179, 42}},
                {"Vele2ABC", printGeneralAlphabetical, 10, 16, {104, 279}}};
    }

    // The job is held in a local that the lambda refers to; it stays alive because run() returns
    // only after its wait is over.
    PrintResult print(const Variant& v, int number)
    {
        const InvoicePrintJob j = job(number);
        return run([&](PrintDone done) { v.print(context_, j, done); });
    }
    PrintResult printVele2ABC(int number) { return print(variants()[1], number); }

    // The text printed on page `page` in the row of `anchor`, starting at `x` mm.
    static QString inRow(const PageModel& pages, const PlacedText& anchor, double x)
    {
        // The column has to match within 0.01 mm as well as the row. An empty result means nothing
        // starts there, which fails a comparison with an expected text.
        for (const PlacedText& t : pages.texts())
            if (t.page == anchor.page && qAbs(t.place.top() - anchor.place.top()) < 0.01 && qAbs(t.place.left() - x) < 0.01)
                return t.text.trimmed();
        return {};
    }
    // Every text of the line printed from the row of `anchor` (its one or two rows).
    static QStringList row(const PageModel& pages, const PlacedText& anchor)
    {
        QStringList out;
        // Takes a band from just above the anchor's top to 4.4 mm below it: for an anchor at 100
        // mm, tops above 99.99 and below 104.4. That reaches a second row of the same line.
        for (const PlacedText& t : pages.texts())
            if (t.page == anchor.page && t.place.top() > anchor.place.top() - 0.01 &&
                t.place.top() < anchor.place.top() + 4.4)
                out << t.text.trimmed();
        return out;
    }
    // The notice shown with this text: its title and icon.
    std::optional<platform::Message> notice(QStringView text) const
    {
        // Needs the whole text to be equal, unlike hasMessage(), which is content with a part of
        // it.
        for (const auto& m : messages_.shown())
            if (m.text == text)
                return m;
        return std::nullopt;
    }

    // Gets one entry for each preview, in step with previewed_ as long as a test does not clear
    // only one of them.
    std::vector<PreviewOptions> options_;
    // Empty unless a test sets it, hence the check before the call.
    std::function<void()> whilePreviewed_;
};

TEST_F(AlphabeticalTest, LinesPrintInNameOrderWithTheirStoredNumbers)
{
    for (const Variant& v : variants()) {
        SCOPED_TRACE(v.name);
        // Without the clear, front() would still be the page model of the previous layout.
        previewed_.clear();
        ASSERT_EQ(print(v, 61).outcome, PrintOutcome::Printed);
        ASSERT_EQ(previewed_.size(), 1u);
        const PageModel& pages = previewed_.front();
        // name → line number, in the order printed
        const std::vector<std::pair<QString, QString>> expected = {
            {"C", "5."}, {"Č", "4."}, {"M", "2."}, {"m", "6."}, {"P", "3."}, {"V", "1."}};
        // Each name must stand lower than the one before. Only heights are compared, not pages, so
        // this holds while the six lines share one page.
        double above = 0;
        for (const auto& [name, number] : expected) {
            const std::optional<PlacedText> t = pages.find(name);
            ASSERT_TRUE(t) << name.toStdString();
            EXPECT_GT(t->place.top(), above) << name.toStdString();
            above = t->place.top();
            EXPECT_EQ(inRow(pages, *t, v.positionX), number) << name.toStdString();
        }
    }
}

TEST_F(AlphabeticalTest, PagesPlacesTotalsAndBlankZeroRates)
{
    for (const Variant& v : variants()) {
        SCOPED_TRACE(v.name);
        previewed_.clear();
        // The order of the runs fixes the indexes below: 0 is invoice 61, 1 is 57, 2 is 58 and 3
        // is 59.
        ASSERT_EQ(print(v, 61).outcome, PrintOutcome::Printed);
        ASSERT_EQ(print(v, 57).outcome, PrintOutcome::Printed);
        ASSERT_EQ(print(v, 58).outcome, PrintOutcome::Printed);
        // Comes right after the cash invoice 58, so payment data carried over from that run would
        // appear in the last check on `c`.
        ASSERT_EQ(print(v, 59).outcome, PrintOutcome::Printed);
        ASSERT_EQ(previewed_.size(), 4u);
        const PageModel& d = previewed_[0];
        const PageModel& a = previewed_[1];
        const PageModel& b = previewed_[2];
        const PageModel& c = previewed_[3];

        // The column headings: no "Poz.", "EAN koda" at its place.
        EXPECT_FALSE(d.find(QStringLiteral("Poz.")));
        ASSERT_TRUE(d.find(QStringLiteral("EAN koda")));
        EXPECT_DOUBLE_EQ(d.find(QStringLiteral("EAN koda"))->place.left(), v.eanHeadingX);

        // "n od m" at its place on every page, after the one "Stran:"; no other page number.
        EXPECT_GE(a.pageCount(), 2);
        for (const PageModel* pages : {&d, &a}) {
            for (int page = 1; page <= pages->pageCount(); ++page) {
                // On the first page of two this is "1 od 2"; the total must be the final page
                // count even on page 1.
                const QString field = QStringLiteral("%1 od %2").arg(page).arg(pages->pageCount());
                bool found = false;
                // Goes on after the first hit, so a second copy of the field at another place
                // would fail as well.
                for (const PlacedText& t : pages->texts()) {
                    if (t.page != page || t.text.trimmed() != field)
                        continue;
                    found = true;
                    EXPECT_DOUBLE_EQ(t.place.left(), v.pageField.x());
                    EXPECT_DOUBLE_EQ(t.place.top(), v.pageField.y());
                }
                EXPECT_TRUE(found) << field.toStdString();
                EXPECT_EQ(pages->textsOf(page).count(QStringLiteral("Stran:")), 1);
                // A bare "1" on page 1 would mean that a second page number is printed beside the
                // "n od m" field.
                for (const QString& t : pages->textsOf(page))
                    EXPECT_NE(t.trimmed(), QString::number(page)) << "a page number alone";
            }
        }

        // 0/0 prints no rate; 0/22 prints the reverse rate with "###".
        const std::optional<PlacedText> exempt = d.find(QStringLiteral("P"));
        const std::optional<PlacedText> reverse = d.find(QStringLiteral("Č"));
        ASSERT_TRUE(exempt && reverse);
        // Looks at every text of the line, so a percent sign from any column would fail, not just
        // one in the rate column.
        for (const QString& t : row(d, *exempt))
            EXPECT_FALSE(t.endsWith(u'%')) << t.toStdString();
        EXPECT_TRUE(row(d, *reverse).contains(QStringLiteral("22,00 %")));
        EXPECT_TRUE(row(d, *reverse).contains(QStringLiteral("###")));
        // A VAT row per (rate, reverse rate): 22, 9,5, exempt and reverse charge apart.
        EXPECT_EQ(allTexts(d).count(QStringLiteral("Osnova  in  znesek DDV")), 4);
        EXPECT_EQ(allTexts(d).count(QStringLiteral("Obr. dav. obv. :")), 1);

        // Totals from the document-amount routine.
        for (const auto& [pages, number] : {std::pair{&d, 61}, std::pair{&a, 57}, std::pair{&b, 58}}) {
            const invoices::DocumentAmounts amounts = amountsOf(invoiceId(number));
            // The gross total is compared without the '.' between thousands, while the sum before
            // discount is compared just as money() formats it.
            EXPECT_TRUE(allTexts(*pages).contains(money(amounts.gross).remove(u'.'))) << number;
            EXPECT_TRUE(allTexts(*pages).contains(money(amounts.beforeDiscount))) << number;
        }
        // The fiscal invoice has its fiscal block and the full payment block, the others none.
        EXPECT_TRUE(allTexts(b).contains(QStringLiteral("ZOI: ZOI0123456789abcdef")));
        EXPECT_TRUE(allTexts(b).contains(QStringLiteral("Račun plačan v GOTOVINI na blagajni prodajalne.")));
        EXPECT_FALSE(allTexts(d).contains(QStringLiteral("GOTOVINA")));
        EXPECT_FALSE(allTexts(c).contains(QStringLiteral("GOTOVINA"))) << "C read by its key after B";
    }
}

TEST_F(AlphabeticalTest, MissingFirmRecordIsSaidWithoutTitleAndTheRunGoesOn)
{
    platform::data::FileAccess& firm = *seed_.file(u"APPINS");
    firm.record().clear();
    firm.record().setInteger(u"SIFRAPODJETJA", 1);
    // The fetch by key makes the firm's record the current one, which erase() then removes. It is
    // done once, ahead of the loop, so both layouts run without it.
    ASSERT_EQ(firm.fetch(u"APPINS:FIRMAKLJUC"), platform::data::Status::Ok);
    ASSERT_EQ(firm.erase(), platform::data::Status::Ok);
    for (const Variant& v : variants()) {
        SCOPED_TRACE(v.name);
        // Clears the notice of the first layout, which would otherwise satisfy the check for the
        // second.
        messages_.clear();
        EXPECT_EQ(print(v, 59).outcome, PrintOutcome::Printed);
        const std::optional<platform::Message> m = notice(u"Ni podatkov podjetja");
        ASSERT_TRUE(m);
        EXPECT_TRUE(m->title.isEmpty());
    }
}

TEST_F(AlphabeticalTest, SpecialVariantPrintsThePurposeCodeAloneAndNoCountry)
{
    ASSERT_EQ(print(variants()[0], 61).outcome, PrintOutcome::Printed);
    const QStringList texts = allTexts(previewed_.front());
    // contains() on a string list compares whole entries, so this passes only if the code stands
    // as a text of its own, without the caption checked next.
    EXPECT_TRUE(texts.contains(QStringLiteral("GDSV")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Koda namena plačila : GDSV")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Poz.")));
}

TEST_F(AlphabeticalTest, WriteBackOnlyAfterTheClosedPreview)
{
    // One run of the general layout with what the invoice must look like afterwards. An empty
    // `notice` means that no notice is checked, not that none may appear.
    struct Case {
        const char* what;
        int number;
        bool cancel;
        bool otherStation;  // the due date changed while the preview is open
        PrintOutcome outcome;
        const char* printedOn;  // RACUNI:DATUMIZPISADOKUMENTA afterwards; nullptr: no such invoice
        QStringView notice;
    };
    // The date is only known as a number at run time, so the table holds the word "today" and the
    // comparison puts this value in its place.
    const QString today = QString::number(kToday);
    const Case cases[] = {
        {"printed", 59, false, false, PrintOutcome::Printed, "today", {}},
        {"cancelled", 59, true, false, PrintOutcome::Cancelled, "0", platform::report::kCancelledReportText},
        {"no lines", 62, false, false, PrintOutcome::NotFound, "0", platform::report::kEmptyReportText},
        {"missing", 77, false, false, PrintOutcome::NotFound, nullptr, platform::report::kEmptyReportText},
        {"other station", 59, false, true, PrintOutcome::Printed, "today", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Has no WHERE, so every invoice starts each case with print date 0 and due date 100; any
        // change found later comes from that case.
        runSql("UPDATE racuni SET datumizpisadokumenta = 0, datumvalute = 100");
        messages_.clear();
        // Installing empty outputs is the way to get hold of the current ones. They are installed
        // again a few lines on with the added passStarting, and `o` is kept to undo that after the
        // run.
        PrintOutputs o = setPrintOutputs({});
        PrintOutputs now = o;
        // Cancels as a pass starts, so the cancelled case must end with the print date still at 0.
        now.passStarting = [cancel = c.cancel](platform::report::PassController& pass) {
            if (cancel)
                pass.cancel();
        };
        setPrintOutputs(now);
        // Holds a copy of the case and replaces the hook of the previous one; for cases without
        // another station it does nothing.
        whilePreviewed_ = [this, c] {
            if (c.otherStation)
                runSql("UPDATE racuni SET datumvalute = 99999");
        };
        EXPECT_EQ(printVele2ABC(c.number).outcome, c.outcome);
        setPrintOutputs(o);
        // Invoice 77 does not exist, so there is no row to compare for it.
        if (c.printedOn) {
            EXPECT_EQ(storedField(invoiceId(c.number), "datumizpisadokumenta"),
                      QString::fromUtf8(c.printedOn) == u"today" ? today : QString::fromUtf8(c.printedOn));
            // In the "other station" case the due date became 99999 while the preview was open. It
            // must still be there beside the new print date, so writing back an older copy of the
            // whole record would fail here.
            EXPECT_EQ(storedField(invoiceId(c.number), "datumvalute"),
                      c.otherStation ? QStringLiteral("99999") : QStringLiteral("100"));
        }
        if (!c.notice.isEmpty()) {
            const std::optional<platform::Message> m = notice(c.notice);
            ASSERT_TRUE(m);
            EXPECT_EQ(m->title, QStringLiteral("Please note..."));
            EXPECT_EQ(m->icon, platform::MessageIcon::Exclamation);
        }
    }
}

TEST_F(AlphabeticalTest, OptionsWindowStartsItWithTheCopiesAndThePrinterDialogAsksThem)
{
    // Registers the layouts first, because the options window is then asked whether the
    // alphabetical print is available.
    installAlphabeticalInvoices();
    shell::globals().VRSTAIZPISARACUNA = "S";
    PrintOptionsController window(context_, invoices::PrintCall{invoiceId(59), 2, 0, {}, 0});
    EXPECT_TRUE(window.alphabeticalAvailable());
    window.options().abecedno = true;
    window.options().copies = 3;
    bool finished = false;
    window.print([&](platform::ui::Response) { finished = true; });
    ASSERT_TRUE(reporttest::waitFor([&] { return finished; }));
    ASSERT_EQ(previewed_.size(), 1u);
    ASSERT_EQ(options_.size(), 1u);
    EXPECT_EQ(options_[0].procedure, kVele2ABC);
    // Invoice 59 is not confirmed, so the three copies are passed on as a number for the printer
    // and the pages are built once.
    EXPECT_EQ(options_[0].copies, 3);
    EXPECT_EQ(options_[0].printerTitle, QStringLiteral("Izberi tiskalnik"));

    // Printing from the preview: the dialog proposes 3 copies; the job prints what was chosen.
    platform::report::PreviewController preview(previewed_[0], options_[0]);
    const QString printed = folder_.file(QStringLiteral("natisnjeno.pdf"));
    // The answer must be waiting before print() is called, as that is when the printer dialog is
    // asked for. It chooses 3 copies and names a file for the output.
    messages_.answerPrinter(platform::PrinterChoice{{}, 3, 0, 0, printed});
    EXPECT_TRUE(preview.print());
    ASSERT_EQ(messages_.printerRequests().size(), 1u);
    EXPECT_EQ(messages_.printerRequests()[0].copies, 3);
    EXPECT_EQ(messages_.printerRequests()[0].title, QStringLiteral("Izberi tiskalnik"));
    // The size is 0 for a missing file too, so this proves both that the file exists and that it
    // has content.
    EXPECT_TRUE(QFileInfo(printed).size() > 0);
}

TEST_F(AlphabeticalTest, ConfirmedInvoicePreviewsEachLoggedCopyOnce)
{
    installAlphabeticalInvoices();
    shell::globals().VRSTAIZPISARACUNA = "S";
    PrintOptionsController window(context_, invoices::PrintCall{invoiceId(58), 2, 0, {}, 0});
    window.options().abecedno = true;
    window.options().copies = 3;
    bool finished = false;
    window.print([&](platform::ui::Response) { finished = true; });
    ASSERT_TRUE(reporttest::waitFor([&] { return finished; }));
    ASSERT_EQ(previewed_.size(), 1u);
    // The single page model already holds all three numbered copies, so the preview proposes one;
    // proposing 3 would give nine invoices on paper.
    EXPECT_EQ(options_[0].copies, 1);
    const QStringList texts = allTexts(previewed_[0]);
    // Each number must occur exactly once, which catches a skipped copy as well as a repeated one.
    for (const char* copy : {"KOPIJA RAČUNA št.: 1", "KOPIJA RAČUNA št.: 2", "KOPIJA RAČUNA št.: 3"})
        EXPECT_EQ(texts.count(QString::fromUtf8(copy)), 1) << copy;
    // The count stored with the invoice has to agree with the last number printed.
    EXPECT_EQ(storedField(invoiceId(58), "stevkopija"), QStringLiteral("3"));
}

TEST_F(AlphabeticalTest, PreviewSavesAPdfWithSlovenianLetters)
{
    ASSERT_EQ(printVele2ABC(61).outcome, PrintOutcome::Printed);
    platform::report::PreviewController preview(previewed_[0], options_[0]);
    const QString file = folder_.file(QStringLiteral("račun.pdf"));
    // Prepared before saveAsPdf(), which takes the file name from the file dialog's answer. The
    // name itself has a letter outside ASCII.
    messages_.answerFile(file);
    ASSERT_TRUE(preview.saveAsPdf());
    QProcess text;
    // Needs pdftotext on the search path; the final "-" sends the text to standard output. If the
    // program cannot be started, waitForFinished returns false and the test fails rather than
    // being skipped.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    // Reading the letters back as text shows that the PDF maps its glyphs to the right characters,
    // which a look at the drawn page could not tell.
    EXPECT_TRUE(out.contains(QStringLiteral("Čevljarstvo Šuštar Žiga"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Veletrgovina Čuk"))) << out.toStdString();
}

}  // namespace test_alphabeticalinvoice
