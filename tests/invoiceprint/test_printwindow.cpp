// The print-options window OknoIzpisRacunov: its opening rules, the routing table,
// "D" and " tudi ANGL.", the copies, the settings keys, the copies logged before a
// layout runs, the layouts built elsewhere through the registry, and the window as the
// callers reach it by name.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>

#include "invoiceprint/printwindow.h"
#include "platform/ui/listview.h"
#include "shell/procedures.h"
#include "printfixture.h"

namespace test_printwindow {

using namespace printtest;
using platform::ui::Request;
using platform::ui::Response;
using platform::ui::WindowContext;

class PrintWindowTest : public PrintTest {
protected:
    ~PrintWindowTest() override
    {
        for (const QString& name : {kVele1, kVele1ABC, kVele2ABC})
            shell::installWindowProcedure(name, {});
    }

    static invoices::PrintCall call(int number, std::uint16_t copy = 0, std::int32_t rangeTo = 0)
    {
        invoices::PrintCall c{invoiceId(number), 2, copy, QStringLiteral("Kopija za Šuštarja"), rangeTo};
        return c;
    }

    Response print(PrintOptionsController& window)
    {
        bool finished = false;
        Response answer = Response::None;
        window.print([&](Response r) {
            answer = r;
            finished = true;
        });
        EXPECT_TRUE(reporttest::waitFor([&] { return finished; }));
        return answer;
    }

    // One copy of invoice `number` straight to the printer, through the window.
    Response printWithoutPreview(int number, std::uint16_t copy)
    {
        PrintOptionsController window(context_, call(number, copy));
        window.options().copies = 1;
        window.options().predogled = false;
        return print(window);
    }

    // The recorders on a station whose printer cannot be reached.
    PrintOutputs withoutPrinter()
    {
        PrintOutputs o = recordingOutputs();
        o.ready = [](const platform::report::PrintJob&, QString* why) {
            *why = QStringLiteral("Ni nameščenega tiskalnika");
            return false;
        };
        return o;
    }

    QString iniText() const
    {
        QFile f(ini());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The copy register's records (none while the register was never opened).
    QStringList copies() const
    {
        const QStringList rows =
            sqlRows(QStringLiteral("SELECT stevilkadokumenta, stevilka, opomba FROM rackop ORDER BY id"));
        return rows.size() == 1 && rows.front().startsWith(u"error: no such table") ? QStringList() : rows;
    }
};

TEST(PrintRouting, LayoutBySettingAlphabeticalRangeAndPreview)
{
    struct Case {
        const char* setting;
        bool abc;
        int from;
        bool preview;
        Layout layout;
    };
    const Case cases[] = {
        {"P", true, 5, false, Layout::Vele1ABC},   {"P", false, 5, true, Layout::Vele1},
        {"S", true, 5, true, Layout::Vele2ABC},    {"S", false, 5, true, Layout::Range},
        {"S", false, 0, true, Layout::Vele2},      {"S", false, 0, false, Layout::Vele2NoPreview},
        {"X", false, 0, true, Layout::None},       {"", false, 0, true, Layout::None},
    };
    for (const Case& c : cases) {
        PrintOptions o;
        o.abecedno = c.abc;
        o.odSifre = c.from;
        o.doSifre = c.from;
        o.predogled = c.preview;
        EXPECT_EQ(chooseLayout(QString::fromUtf8(c.setting), o), c.layout) << c.setting << c.abc << c.from;
    }
    EXPECT_EQ(layoutProcedure(Layout::Range), QStringLiteral("IzpisRacunaOdDoVele2"));
    EXPECT_EQ(layoutProcedure(Layout::Vele2NoPreview), QStringLiteral("IzpisRacunaVele2NEpredogled"));
}

TEST_F(PrintWindowTest, OpeningRules)
{
    runSql("UPDATE racuni SET nacinplacila = '', sifrabesedila = 7 WHERE stevilkadokumenta = 59");
    shell::globals().SIFRAOPOMBENARACUNIH = 4;
    {
        PrintOptionsController window(context_, call(59));
        const OpeningState& s = window.state();
        EXPECT_EQ(s.options.nacinPlacila, QStringLiteral("B"));  // empty → B
        EXPECT_EQ(s.options.copies, 2);                           // 0 → 2
        EXPECT_EQ(s.options.kateriTrr, 1);
        EXPECT_EQ(s.options.sifraOpombe, 7);  // the invoice's own note
        EXPECT_FALSE(s.rangeShown);
        EXPECT_FALSE(s.pdfEnabled);
        EXPECT_FALSE(s.englishEnabled);
    }
    PrintOptionsController withoutNote(context_, call(57));
    EXPECT_EQ(withoutNote.options().sifraOpombe, 4);  // else the settings' default
    PrintOptionsController range(context_, call(57, 0, 60));
    EXPECT_TRUE(range.state().rangeShown);
    EXPECT_EQ(range.options().odSifre, 57);
    EXPECT_EQ(range.options().doSifre, 60);

    // PDF on in the settings with a PDF printer named: the box, and one copy.
    shell::globals().PDFDEFAULTIZPIS = 1;
    PrintOptionsController noPrinter(context_, call(59));
    EXPECT_FALSE(noPrinter.state().pdfEnabled);
    EXPECT_EQ(noPrinter.options().copies, 2);
    shell::globals().PDFTISKALNIK = "PDF Writer";
    PrintOptionsController pdf(context_, call(59));
    EXPECT_TRUE(pdf.state().pdfEnabled);
    EXPECT_EQ(pdf.options().copies, 1);
}

TEST_F(PrintWindowTest, TheNotePickerListsTheNotesOfTheInvoicesOwnKind)
{
    for (const auto& [kind, code, text] : {std::tuple{51, 1, "Rok plačila 30 dni."}, std::tuple{52, 1, "Izvozni račun."},
                                           std::tuple{52, 2, "Blago ostane naša last."}})
        add(u"SFOPOMBE", {{u"VRSTAPROMETA", std::int64_t{kind}}, {u"SIFRAOPOMBE", std::int64_t{code}},
                          {u"VRSTICA1", QString::fromUtf8(text)}});
    QWidget owner;
    owner.show();
    context_.window = &owner;
    context_.values.insert(shell::contextkey::VrstaPrometa, 31);  // the calling list's own kind

    PrintOptionsController window(context_, invoices::PrintCall{invoiceId(57, 52), 2});
    Response answer = Response::None;
    window.pickNote([&](Response r) { answer = r; });
    platform::ui::ListController* picker = nullptr;
    for (platform::ui::ListView* view : owner.findChildren<platform::ui::ListView*>())
        if (!view->controller().isClosed())
            picker = &view->controller();
    ASSERT_NE(picker, nullptr);
    QStringList rows;
    for (int r = 0; r < picker->rowCount(); ++r)
        rows << picker->cellText(r, 0).trimmed() + u'/' + picker->cellText(r, 1).trimmed();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("52/1"), QStringLiteral("52/2")}));
    ASSERT_TRUE(picker->locatorKey(u'2'));
    ASSERT_TRUE(picker->select());
    QApplication::processEvents();
    EXPECT_EQ(answer, Response::Completed);
    EXPECT_EQ(window.options().sifraOpombe, 2);
    EXPECT_EQ(context_.values.value(shell::contextkey::VrstaPrometa).toInt(), 31);  // the list's kind is back
    context_.window = nullptr;
}

TEST_F(PrintWindowTest, CreditNoteEnablesEnglish)
{
    PrintOptionsController window(context_, call(59));
    window.setPaymentWay(QStringLiteral("D"));
    EXPECT_TRUE(window.state().englishEnabled);
    window.options().angl = true;
    window.setPaymentWay(QStringLiteral("G"));
    EXPECT_FALSE(window.state().englishEnabled);
    EXPECT_TRUE(window.options().angl);  // the value stays

    // Printed with "D" and English: credit note title and English totals.
    runSql("UPDATE racuni SET nacinplacila = 'D' WHERE stevilkadokumenta = 59 AND vrstaprometa = 51");
    PrintOptionsController credit(context_, call(59));
    EXPECT_TRUE(credit.state().englishEnabled);
    credit.options().angl = true;
    credit.options().predogled = true;
    EXPECT_EQ(print(credit), Response::Completed);
    ASSERT_EQ(previewed_.size(), 1u);
    const QStringList texts = allTexts(previewed_.front());
    EXPECT_TRUE(texts.contains(QStringLiteral("CREDIT NOTE 59 - 1234 - 2024")));
    EXPECT_TRUE(texts.contains(QStringLiteral("TOTAL DUE :")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Znesek nakažite na naš račun - IBAN SI56 0201 0001 2345 678")));
}

TEST_F(PrintWindowTest, PrintWritesTheThreeKeysAndKeepsTheOptions)
{
    PrintOptionsController window(context_, call(59));
    window.options().predogled = false;
    window.options().brezSklica = true;
    window.options().angl = true;
    window.options().copies = 3;
    window.options().kateriTrr = 2;
    EXPECT_EQ(print(window), Response::Completed);
    const QString text = iniText();
    EXPECT_TRUE(text.contains(QStringLiteral("PredogledRacuna=0")));
    EXPECT_TRUE(text.contains(QStringLiteral("BrezSklicaInKodeNamena=1")));
    EXPECT_TRUE(text.contains(QStringLiteral("DobropisANGL=1")));
    // Without preview: to the printer, three copies, the second account, no reference.
    ASSERT_EQ(printedTexts_.size(), 1u);
    EXPECT_EQ(printedCopies_, std::vector<int>{3});
    EXPECT_TRUE(printedTexts_[0].contains(QStringLiteral("Znesek nakažite na naš račun - IBAN SI56 0510 0801 1111 222")));
    EXPECT_FALSE(printedTexts_[0].join(u' ').contains(QStringLiteral("sklic na št.")));

    // The next opening starts from them; a range is never inherited.
    PrintOptionsController again(context_, call(57));
    EXPECT_EQ(again.options().copies, 3);
    EXPECT_EQ(again.options().kateriTrr, 2);
    EXPECT_FALSE(again.options().predogled);
    EXPECT_EQ(again.options().odSifre, 0);
}

TEST_F(PrintWindowTest, ConfirmedInvoiceLogsEveryCopyBeforeTheLayout)
{
    PrintOptionsController window(context_, call(58, 4));
    window.options().predogled = true;
    EXPECT_EQ(window.options().copies, 2);
    EXPECT_EQ(print(window), Response::Completed);
    EXPECT_EQ(copies(), (QStringList{QStringLiteral("58|4|Kopija za Šuštarja"), QStringLiteral("58|5|Kopija za Šuštarja")}));
    ASSERT_EQ(previewed_.size(), 1u);
    EXPECT_EQ(previewed_.front().pageCount(), 2);
    EXPECT_EQ(storedField(invoiceId(58), "stevkopija"), QStringLiteral("5"));
}

TEST_F(PrintWindowTest, CallerWithoutCopyNumberStillLogsTheCopy)
{
    PrintOptionsController window(context_, call(58, 0));
    window.options().copies = 1;
    window.options().predogled = true;
    EXPECT_EQ(print(window), Response::Completed);
    EXPECT_EQ(copies(), QStringList{QStringLiteral("58|1|Kopija za Šuštarja")});
    EXPECT_TRUE(allTexts(previewed_.front()).contains(QStringLiteral("KOPIJA RAČUNA št.: 1")));
}

// A preview cancelled while its pages were laid shows no copy: the copy logged for it
// is taken out again, and the next print is copy 1 again.
TEST_F(PrintWindowTest, ACancelledPreviewLeavesNoCopyLogged)
{
    PrintOutputs cancelling = recordingOutputs();
    cancelling.passStarting = [](platform::report::PassController& pass) { pass.cancel(); };
    setPrintOutputs(cancelling);
    PrintOptionsController window(context_, call(58, 1));
    window.options().copies = 1;
    window.options().predogled = true;
    EXPECT_EQ(print(window), Response::Completed);
    EXPECT_TRUE(copies().isEmpty());
    EXPECT_TRUE(previewed_.empty());
    EXPECT_EQ(storedField(invoiceId(58), "datumizpisadokumenta"), QStringLiteral("0"));

    setPrintOutputs(recordingOutputs());
    EXPECT_EQ(printWithoutPreview(58, 1), Response::Completed);
    EXPECT_EQ(copies(), QStringList{QStringLiteral("58|1|Kopija za Šuštarja")});
}

// A printer that passed the readiness check and fails on a copy after all: the copies
// it printed stay logged; the ones it did not are taken out (all in one go) unless the
// preview is taken, which shows them all. A number taken out is free for the next
// print, which is then that copy.
TEST_F(PrintWindowTest, ACopyTheFailingPrinterDidNotPrintIsNotLogged)
{
    const struct {
        const char* name;
        int copies;
        int failsFrom;  // the printer's first failing job (1: the first)
        int answer;     // to the offer of the preview: 1 " Predogled", 2 " Prekliči"
        QStringList logged;
        std::size_t previews;
        const char* next;  // the next copy number the register gives
    } cases[] = {
        {"one copy, preview declined", 1, 1, 2, {}, 0, "58|1|Kopija za Šuštarja"},
        {"two copies, the second failing, preview declined", 2, 2, 2, {QStringLiteral("58|1|Kopija za Šuštarja")}, 0,
         "58|2|Kopija za Šuštarja"},
        {"two copies, both failing, preview declined", 2, 1, 2, {}, 0, "58|1|Kopija za Šuštarja"},
        {"one copy, preview taken", 1, 1, 1, {QStringLiteral("58|1|Kopija za Šuštarja")}, 1,
         "58|2|Kopija za Šuštarja"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)sqlRows(QStringLiteral("DELETE FROM rackop"));  // none at first: no table yet
        messages_.clear();
        previewed_.clear();
        PrintOutputs failing = recordingOutputs();
        auto jobs = std::make_shared<int>(0);
        failing.print = [jobs, from = c.failsFrom, record = failing.print](
                            const platform::report::PageModel& pages, const platform::report::PrintJob& job,
                            QString* error) {
            if (++*jobs < from)
                return record(pages, job, error);
            *error = QStringLiteral("Tiskalnik se ne odziva");
            return false;
        };
        setPrintOutputs(failing);
        messages_.answer(c.answer);
        PrintOptionsController window(context_, call(58, 1));
        window.options().copies = c.copies;
        window.options().predogled = false;
        EXPECT_EQ(print(window), Response::Completed);
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_TRUE(messages_.shown().front().text.startsWith(
            QStringLiteral(" Računa ni mogoče natisniti: Tiskalnik se ne odziva !")));
        EXPECT_EQ(copies(), c.logged);
        EXPECT_EQ(previewed_.size(), c.previews);

        setPrintOutputs(recordingOutputs());
        const QStringList before = copies();
        EXPECT_EQ(printWithoutPreview(58, 0), Response::Completed);
        EXPECT_EQ(copies(), before + QStringList{QString::fromUtf8(c.next)});
    }
}

// A confirmed invoice printed without preview on a station with no printer (as these
// tests run): the print does not happen and logs no copy; the user is told and offered
// the preview. Declined, the customer's first real print is still copy 1; taken, the
// copy is logged and shown in the preview.
TEST_F(PrintWindowTest, WithoutAPrinterNoCopyIsLoggedAndThePreviewIsOffered)
{
    PrintOutputs system = recordingOutputs();
    system.print = PrintOutputs::standard().print;
    system.ready = PrintOutputs::standard().ready;
    setPrintOutputs(system);
    if (printerAvailable(nullptr))
        GTEST_SKIP() << "this system has a printer";

    messages_.answer(2);  // " Prekliči"
    EXPECT_EQ(printWithoutPreview(58, 1), Response::Cancelled);
    ASSERT_EQ(messages_.shown().size(), 1u);
    const platform::Message told = messages_.shown().front();
    EXPECT_EQ(told.title, QStringLiteral(" OPOZORILO"));
    EXPECT_EQ(told.text, QStringLiteral(" Računa ni mogoče natisniti: Ni nameščenega tiskalnika !|| Želite odpreti "
                                        "predogled računa, iz katerega ga lahko natisnete ali shranite kot PDF ?"));
    EXPECT_EQ(told.buttons, (QStringList{QStringLiteral(" Predogled"), QStringLiteral(" Prekliči")}));
    EXPECT_TRUE(copies().isEmpty());
    EXPECT_TRUE(previewed_.empty());
    EXPECT_EQ(storedField(invoiceId(58), "datumizpisadokumenta"), QStringLiteral("0"));

    // The first print that reaches a printer is copy 1.
    setPrintOutputs(recordingOutputs());
    EXPECT_EQ(printWithoutPreview(58, 1), Response::Completed);
    ASSERT_EQ(printedTexts_.size(), 1u);
    EXPECT_TRUE(printedTexts_[0].contains(QStringLiteral("KOPIJA RAČUNA št.: 1")));
    EXPECT_EQ(copies(), QStringList{QStringLiteral("58|1|Kopija za Šuštarja")});

    // The preview taken: the copy is logged and shown there.
    setPrintOutputs(system);
    messages_.clear();
    messages_.answer(1);  // " Predogled"
    EXPECT_EQ(printWithoutPreview(58, 2), Response::Completed);
    EXPECT_EQ(messages_.shown().size(), 1u);
    ASSERT_EQ(previewed_.size(), 1u);
    EXPECT_TRUE(allTexts(previewed_.front()).contains(QStringLiteral("KOPIJA RAČUNA št.: 2")));
    EXPECT_EQ(copies().size(), 2);
    EXPECT_EQ(storedField(invoiceId(58), "stevkopija"), QStringLiteral("2"));
}

TEST_F(PrintWindowTest, ARangeWithoutAPrinterIsToldAndLogsNothing)
{
    setPrintOutputs(withoutPrinter());
    PrintOptionsController window(context_, call(57, 0, 59));
    EXPECT_EQ(print(window), Response::Cancelled);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown().front().text, QStringLiteral(" Računov ni mogoče natisniti: Ni nameščenega tiskalnika !"));
    EXPECT_TRUE(printedTexts_.empty());
    EXPECT_TRUE(copies().isEmpty());
}

// "  Izpis v PDF datoteko" (offered when the settings print to PDF with a PDF printer
// named) does not turn an invoice print into a PDF file: it goes to the printer.
TEST_F(PrintWindowTest, ThePdfChoiceLeavesTheInvoiceToThePrinter)
{
    shell::Globals& g = shell::globals();
    g.PDFDEFAULTIZPIS = 1;
    g.PDFTISKALNIK = "PDF Writer";
    const QString pdfFolder = folder_.file(QStringLiteral("PDF"));
    ASSERT_TRUE(QDir().mkpath(pdfFolder));
    g.IMENIKPDFIZPISOV = pdfFolder + u'/';

    PrintOptionsController window(context_, call(58, 1));
    ASSERT_TRUE(window.state().pdfEnabled);
    EXPECT_TRUE(window.options().pdf);
    window.options().predogled = false;
    EXPECT_EQ(print(window), Response::Completed);
    EXPECT_EQ(printedTexts_.size(), 1u);
    EXPECT_TRUE(QDir(pdfFolder).isEmpty());
    EXPECT_EQ(copies(), QStringList{QStringLiteral("58|1|Kopija za Šuštarja")});
}

TEST_F(PrintWindowTest, FailedCopyInsertStopsThePrint)
{
    ASSERT_EQ(file(u"RACKOP").open(), platform::data::Status::Ok);  // the register's table exists
    (void)file(u"RACKOP").close();
    runSql("CREATE TRIGGER refuse BEFORE INSERT ON rackop BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    PrintOptionsController window(context_, call(58, 1));
    window.options().predogled = true;
    EXPECT_EQ(print(window), Response::Cancelled);
    EXPECT_TRUE(hasMessage(u" Napaka pri dodajanju v evidenco kopij računov !"));
    EXPECT_TRUE(previewed_.empty());
}

TEST_F(PrintWindowTest, UnknownLayoutSettingPrintsAndLogsNothing)
{
    shell::globals().VRSTAIZPISARACUNA = "X";
    PrintOptionsController window(context_, call(58, 1));
    EXPECT_EQ(print(window), Response::Cancelled);
    EXPECT_TRUE(copies().isEmpty());
    EXPECT_TRUE(previewed_.empty() && printedTexts_.empty());
    EXPECT_TRUE(iniText().contains(QStringLiteral("BrezSklicaInKodeNamena=")));
}

TEST_F(PrintWindowTest, RangeEndBelowStartPrintsNothing)
{
    PrintOptionsController window(context_, call(59, 0, 57));
    EXPECT_EQ(print(window), Response::Cancelled);
    EXPECT_TRUE(printedTexts_.empty());
}

TEST_F(PrintWindowTest, RangeFromTheWindowPrintsEachNumber)
{
    PrintOptionsController window(context_, call(57, 0, 59));
    window.options().copies = 1;
    EXPECT_EQ(print(window), Response::Completed);
    EXPECT_EQ(printedTexts_.size(), 3u);
    EXPECT_EQ(copies(), QStringList{QStringLiteral("58|1|Kopija za Šuštarja")});
}

TEST_F(PrintWindowTest, SpecialLayoutsGoThroughTheRegistry)
{
    shell::globals().VRSTAIZPISARACUNA = "P";
    {
        PrintOptionsController window(context_, call(58, 2));
        EXPECT_FALSE(window.printAvailable());  // not built yet
        EXPECT_FALSE(window.alphabeticalAvailable());
        EXPECT_EQ(print(window), Response::Cancelled);
        EXPECT_TRUE(copies().isEmpty());
    }
    std::vector<std::pair<QString, std::optional<invoices::PrintCall>>> called;
    for (const QString& name : {kVele1, kVele1ABC}) {
        shell::installWindowProcedure(name, [&called, name](WindowContext& c, Request, platform::ui::Continuation done) {
            called.emplace_back(name, invoices::PrintCall::from(c.values));
            done(Response::Completed);
        });
    }
    PrintOptionsController window(context_, call(58, 2));
    EXPECT_TRUE(window.printAvailable());
    EXPECT_TRUE(window.alphabeticalAvailable());
    window.options().copies = 1;
    window.options().abecedno = true;
    EXPECT_EQ(print(window), Response::Completed);
    ASSERT_EQ(called.size(), 1u);
    EXPECT_EQ(called[0].first, kVele1ABC);
    ASSERT_TRUE(called[0].second);
    EXPECT_EQ(called[0].second->invoice, invoiceId(58));
    EXPECT_EQ(called[0].second->copyNumber, 2);
    EXPECT_EQ(copies().size(), 1);
    EXPECT_FALSE(invoices::PrintCall::from(context_.values));  // held for the one call
}

// A layout built elsewhere shows its pages in the preview: one that ends without
// completing (cancelled, nothing found) showed no copy, and the copy logged for it is
// taken out again.
TEST_F(PrintWindowTest, ALayoutBuiltElsewhereThatDidNotCompleteLeavesNoCopyLogged)
{
    shell::globals().VRSTAIZPISARACUNA = "P";
    QStringList loggedWhenCalled;
    shell::installWindowProcedure(kVele1, [&](WindowContext&, Request, platform::ui::Continuation done) {
        loggedWhenCalled = copies();
        done(Response::Cancelled);
    });
    PrintOptionsController window(context_, call(58, 3));
    window.options().copies = 1;
    EXPECT_EQ(print(window), Response::Completed);
    EXPECT_EQ(loggedWhenCalled, QStringList{QStringLiteral("58|3|Kopija za Šuštarja")});
    EXPECT_TRUE(copies().isEmpty());
}

TEST_F(PrintWindowTest, WindowIsReachedByNameAndPrintsWithF5)
{
    installInvoicePrint();
    const platform::ui::WindowProcedure* procedure = shell::windowProcedure(invoices::kPrintWindow);
    ASSERT_TRUE(procedure && *procedure);
    call(59).copyInto(context_.values);
    bool finished = false;
    Response answer = Response::None;
    (*procedure)(context_, Request::None, [&](Response r) {
        answer = r;
        finished = true;
    });
    EXPECT_FALSE(invoices::PrintCall::from(context_.values));
    PrintOptionsWindow* window = nullptr;
    ASSERT_TRUE(reporttest::waitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<PrintOptionsWindow*>(w); found && found->isVisible())
                window = found;
        return window != nullptr;
    }));
    EXPECT_EQ(window->windowTitle(), QStringLiteral(" MOŽNOSTI  IZPISA"));
    for (QCheckBox* box : window->findChildren<QCheckBox*>())
        if (box->text() == QStringLiteral(" PREDOGLED in izbor tiskalnika"))
            box->setChecked(true);
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(window, &f5);
    ASSERT_TRUE(reporttest::waitFor([&] { return finished; }));
    EXPECT_EQ(answer, Response::Completed);
    EXPECT_EQ(previewed_.size(), 1u);
    EXPECT_EQ(storedField(invoiceId(59), "datumizpisadokumenta"), QString::number(kToday));
}

}  // namespace test_printwindow
