// A sale on a fresh demo firm, from start to print, headless: the start with --demo,
// a delivery note (the seller proposed), two goods lines (in stock: no warning), the
// transfer into an invoice, the fiscal confirmation through the stand-in console, and
// the invoice as a PDF read back with pdftotext. A cash invoice made by the transfer
// window with its print on is confirmed before its first print.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "delivery/invoicetransfer.h"
#include "delivery/invoicetransferwindow.h"
#include "delivery/noteheaderform.h"
#include "delivery/notelineform.h"
#include "invoiceprint/printrun.h"
#include "invoices/fiscalconfirmation.h"
#include "invoices/invoicecopy.h"
#include "invoices/invoicelist.h"
#include "invoices/invoicerecords.h"
#include "invoices/invoiceselection.h"
#include "platform/config/paths.h"
#include "platform/data/fileaccess.h"
#include "platform/report/reportfixture.h"
#include "platform/services/messages.h"
#include "platform/ui/form.h"
#include "shell/documentbuttons.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/startup.h"
#include "stock/openingstock.h"
#include "support/testsupport.h"

namespace test_demosale {

using platform::Decimal;
using platform::data::Status;
using platform::ui::FormController;
using platform::ui::Request;
using platform::ui::Response;
using platform::ui::WindowContext;

// The globals, the path map and the opening-stock posting as they were.
class Restore {
public:
    Restore() : globals_(shell::globals()), paths_(platform::currentPathMap())
    {
        shell::installOpeningStockPosting(&stock::prepareOpeningStock);
    }
    ~Restore()
    {
        shell::installOpeningStockPosting({});
        shell::globals() = globals_;
        platform::setCurrentPathMap(paths_);
    }

private:
    shell::Globals globals_;
    std::shared_ptr<const platform::PathMap> paths_;
};

// A field entered, a value typed and the field left, as the view does.
bool enter(FormController& f, const char* use, const platform::data::Value& v)
{
    const int at = f.fieldIndex(QString::fromUtf8(use));
    f.fieldSelected(at);
    f.setValue(at, v);
    return f.isOpen() && f.accept(at);
}

// A fresh demo firm, started with --demo, whose zadaver.conf names the stand-in console.
class DemoSale : public ::testing::Test {
protected:
    DemoSale()
    {
        QDir().mkpath(data);
        QFile conf(data + QStringLiteral("/zadaver.conf"));
        EXPECT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("[Programs]\nFiscalConsole=" +
                   (testsupport::binaryDir() + QStringLiteral("/tools/zv_fiscal_console")).toUtf8() + "\n");
        conf.close();
        run = std::make_unique<shell::ProgramRun>(shell::StartupOptions{data, true}, shell::globals());
    }
    ~DemoSale() override
    {
        for (const auto& [name, procedure] : installed_)
            shell::installWindowProcedure(name, procedure);
        ctx.reset();
        run.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(run->open());
        run->runFiscalSettingsCheck();
        ASSERT_TRUE(messages.shown().empty()) << messages.shown().front().text.toStdString();
        ctx = std::make_unique<WindowContext>(run->data(), QStringLiteral("sale"));
    }

    // A window procedure for this test only.
    void install(const QString& name, platform::ui::WindowProcedure procedure)
    {
        const platform::ui::WindowProcedure* before = shell::windowProcedure(name);
        installed_.emplace_back(name, before ? *before : platform::ui::WindowProcedure{});
        shell::installWindowProcedure(name, std::move(procedure));
    }

    // A new delivery note for KOVINAR d.o.o. with two goods lines, as the list's forms
    // make it: no warning at all.
    delivery::NoteId noteWithTwoLines()
    {
        const delivery::NoteId none;
        // The note: the list's context, a customer; the first seller is proposed.
        shell::DocumentContext{QStringLiteral("V"), QStringLiteral("I"), 31, QStringLiteral("-"), 1}.copyInto(
            ctx->values);
        ctx->zahtevaOkna = Request::Insert;
        Response answer = Response::None;
        delivery::UpdateDOKUMENTDobavnica(*ctx, Request::Insert, [&answer](Response r) { answer = r; });
        FormController* header = FormController::topmost(*ctx);
        EXPECT_NE(header, nullptr);
        if (!header)
            return none;
        EXPECT_EQ(ctx->data().file(u"DOKUMENT")->record().integer(u"REFERENT"), 1);
        EXPECT_TRUE(enter(*header, "DOK:PARTNER", std::int64_t{1}));       // KOVINAR d.o.o., Maribor
        header->fieldSelected(header->fieldIndex(u"DOK:DATUMDOKUMENTA"));  // no date yet: today
        header->ok();
        EXPECT_EQ(answer, Response::Completed);
        const auto number =
            static_cast<std::int32_t>(ctx->values.value(delivery::headerkey::StevilkaNoveDobavnice).toLongLong());
        EXPECT_GT(number, 0);

        platform::data::FileAccess& lines = *ctx->data().file(u"DOKPROME");
        platform::data::FileAccess& notes = *ctx->data().file(u"DOKUMENT");
        EXPECT_EQ(lines.open(), Status::Ok);
        EXPECT_EQ(notes.open(), Status::Ok);
        const delivery::NoteId note{QStringLiteral("V"), 1, QStringLiteral("I"), 31, number};
        for (const auto& [ean, quantity] : {std::pair{"3830001000011", "10"}, std::pair{"3830001000035", "2"}}) {
            SCOPED_TRACE(ean);
            delivery::LineFormCall call;
            call.note = note;
            call.context = lineContext();
            call.copyInto(ctx->values);
            ctx->zahtevaOkna = Request::Insert;
            answer = Response::None;
            delivery::UpdateDOKPROMEDobavnica(*ctx, Request::Insert, [&answer](Response r) { answer = r; });
            FormController* line = FormController::topmost(*ctx);
            EXPECT_NE(line, nullptr);
            if (!line)
                return none;
            EXPECT_TRUE(enter(*line, "DOKPROME:EAN", QString::fromLatin1(ean)));
            EXPECT_TRUE(enter(*line, "DOKPROME:KOLICINA", Decimal::numericValue(quantity)));
            line->focusOk();
            line->ok();
            EXPECT_EQ(answer, Response::Completed);
        }
        EXPECT_TRUE(messages.shown().empty()) << messages.shown().front().text.toStdString();
        (void)lines.close();
        (void)notes.close();
        return note;
    }

    static delivery::NoteContext lineContext()
    {
        delivery::NoteContext c;
        c.vrstaProdaje = QStringLiteral("V");
        c.oznakaDokumenta = QStringLiteral("I");
        c.vrstaPrometa = 31;
        c.enota = 1;
        c.prometNaZalogo = QStringLiteral("-");
        return c;
    }

    // The invoice's ZOI and EOR as stored now.
    QStringList storedMarks(std::int32_t invoice) const
    {
        const QStringList rows = testsupport::sqlRows(
            testsupport::databaseIn(data),
            QStringLiteral("SELECT rtrim(zoi) || '|' || rtrim(eor) FROM racuni WHERE stevilkadokumenta = %1")
                .arg(invoice));
        return rows.size() == 1 ? rows[0].split(u'|') : QStringList{};
    }

    Restore restore;
    testsupport::TempFolder root;
    const QString data = root.file(QStringLiteral("firma/prodaja"));
    platform::ScriptedMessageService messages;
    std::unique_ptr<shell::ProgramRun> run;
    std::unique_ptr<WindowContext> ctx;

private:
    std::vector<std::pair<QString, platform::ui::WindowProcedure>> installed_;
};

TEST_F(DemoSale, FromAFreshDemoStartToTheConfirmedInvoicesPdf)
{
    shell::Globals& g = shell::globals();
    const platform::DayNumber today = platform::today();
    const delivery::NoteId note = noteWithTwoLines();
    ASSERT_GT(note.stevilkaDokumenta, 0);
    WindowContext& ctx = *this->ctx;

    // The transfer into a new invoice.
    delivery::TransferOrder order;
    order.note = note;
    order.invoiceKind = 51;
    order.datumRacuna = order.datumStoritve = today;
    order.datumPlacila = today + 30;
    order.marks = delivery::FiscalMarks::of(g);
    const delivery::TransferResult transfer = delivery::transferNote(ctx.data(), order);
    ASSERT_TRUE(transfer.ok()) << transfer.text.toStdString();
    EXPECT_EQ(transfer.lines, 2);
    const invoices::InvoiceId invoice = transfer.invoice;

    // The fiscal confirmation with the stand-in console: the seller has a tax number.
    {
        invoices::FiscalConfirmation confirmation(ctx, {invoice, 1, Decimal::numericValue("6.71"), today},
                                                  invoices::FiscalSettings::current(ctx.data(), g));
        ASSERT_TRUE(confirmation.open());
        ASSERT_EQ(confirmation.check(), invoices::FiscalConfirmation::Check::Ok);
        std::optional<std::optional<invoices::FiscalExchange::Outcome>> outcome;
        confirmation.confirm([&outcome](auto o) { outcome = o; });
        ASSERT_TRUE(reporttest::waitFor([&outcome] { return outcome.has_value(); }));
        ASSERT_EQ(*outcome, invoices::FiscalExchange::Outcome::Confirmed);
    }
    const QStringList marks = storedMarks(invoice.stevilkaDokumenta);
    ASSERT_EQ(marks.size(), 2);
    ASSERT_FALSE(marks[0].isEmpty());
    ASSERT_FALSE(marks[1].isEmpty());

    // The invoice as a PDF.
    invoiceprint::InvoicePrintJob job;
    job.invoice = invoice;
    job.options.nacinPlacila = QStringLiteral("G");
    job.options.copies = 1;
    job.options.kateriTrr = 1;
    job.settings = invoiceprint::PrintSettings::fromGlobals(data);
    const QString pdf = root.file(QStringLiteral("racun.pdf"));
    std::optional<invoiceprint::PrintResult> printed;
    invoiceprint::IzpisRacunaVele2(ctx, job, true, pdf,
                                   [&printed](const invoiceprint::PrintResult& r) { printed = r; });
    ASSERT_TRUE(reporttest::waitFor([&printed] { return printed.has_value(); }));
    ASSERT_EQ(printed->outcome, invoiceprint::PrintOutcome::Printed) << printed->error.toStdString();
    const QString text = reporttest::pdfPages(pdf).join(u'\n');
    // The screws' line: 10 x 0,18 in the columns' pictures ("Cena brez DDV" with 4
    // places, "Cena s pop." with 2, "Vred.brez DDV" with 4).
    const QRegularExpression screws(QStringLiteral("Vijak M8 x 40.*10,000 +KOS +0,1800 +22,00 % +0,18 +1,8000"));
    EXPECT_TRUE(screws.match(text).hasMatch()) << text.toStdString();
    for (const QString& expected :
         {QStringLiteral("ZOI: ") + marks[0], QStringLiteral("EOR : ") + marks[1],
          QStringLiteral("SRG št. 1/12345/00 z dne 15.03.2005, sodišče Okrožno sodišče v Ljubljani"),
          QStringLiteral("Ana Kovač")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // The customer's post office with its town; no day of 1800 anywhere.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\n2000 +Maribor")).match(text).hasMatch());
    EXPECT_FALSE(QRegularExpression(QStringLiteral("\\d\\d\\.\\d\\d\\.1800")).match(text).hasMatch());
}

// The transfer window with "Gotovinsko" and "  Izpis računa": the invoice is confirmed
// first and printed once the confirmation window has closed, so that its first print
// carries the ZOI and EOR (as a numbered copy, as every print of a confirmed invoice).
TEST_F(DemoSale, ACashInvoiceMadeByTheTransferIsPrintedOnlyOnceConfirmed)
{
    const delivery::NoteId note = noteWithTwoLines();
    ASSERT_GT(note.stevilkaDokumenta, 0);
    struct Printed {
        std::optional<invoices::PrintCall> call;
        QStringList marks;  // ZOI and EOR as stored when the print ran
    };
    std::vector<Printed> printed;
    install(invoices::kPrintWindow, [this, &printed](WindowContext& c, Request, platform::ui::Continuation done) {
        const auto call = invoices::PrintCall::from(c.values);
        printed.push_back({call, call ? storedMarks(call->invoice.stevilkaDokumenta) : QStringList{}});
        if (done)
            done(Response::Completed);
    });

    delivery::LineFormCall call;
    call.note = note;
    call.context = lineContext();
    call.copyInto(ctx->values);
    std::optional<Response> answer;
    delivery::NastavZaPrenosvRacune(*ctx, Request::None, [&answer](Response r) { answer = r; });
    delivery::TransferSettings* settings = delivery::TransferSettings::topmost(*ctx);
    ASSERT_NE(settings, nullptr);
    settings->setNacinPlacila(QStringLiteral("G"));
    settings->setPrint(true);
    settings->proceed();
    EXPECT_TRUE(printed.empty()) << "printed before the confirmation";

    invoices::FiscalConfirmationDialog* confirmation = nullptr;
    ASSERT_TRUE(reporttest::waitFor([&confirmation] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<invoices::FiscalConfirmationDialog*>(w); d && d->isVisible())
                confirmation = d;
        return confirmation != nullptr;
    }));
    confirmation->confirmButton()->click();
    invoices::KopijaRacunaDialog* copy = nullptr;
    ASSERT_TRUE(
        reporttest::waitFor([&copy, this] { return (copy = invoices::KopijaRacunaDialog::openFor(*ctx)) != nullptr; }));
    copy->continueButton()->click();
    ASSERT_TRUE(reporttest::waitFor([&answer] { return answer.has_value(); }));
    EXPECT_EQ(*answer, Response::Completed);

    ASSERT_EQ(printed.size(), 1u);
    ASSERT_TRUE(printed[0].call);
    EXPECT_EQ(printed[0].call->copyNumber, 1);
    ASSERT_EQ(printed[0].marks.size(), 2);
    EXPECT_FALSE(printed[0].marks[0].isEmpty()) << "no ZOI on the first print";
    EXPECT_FALSE(printed[0].marks[1].isEmpty()) << "no EOR on the first print";
    for (const auto& m : messages.shown())
        EXPECT_NE(m.icon, platform::MessageIcon::Warning) << m.text.toStdString();
}

// The invoice the transfer window makes with its defaults is in the invoice lists as a
// user opens them on the fresh demo: the toolbar's "RAČUNI" and the selection window
// ("Evidenca računov") with what it proposes.
TEST_F(DemoSale, TheTransferredInvoiceIsInTheListsTheToolbarAndTheSelectionOpen)
{
    shell::Globals& g = shell::globals();
    const platform::DayNumber today = platform::today();
    const delivery::NoteId note = noteWithTwoLines();
    ASSERT_GT(note.stevilkaDokumenta, 0);
    delivery::TransferOrder order;
    order.note = note;
    order.invoiceKind = invoices::deliveryInvoiceKind(g);
    order.datumRacuna = order.datumStoritve = today;
    order.datumPlacila = today + 30;
    order.marks = delivery::FiscalMarks::of(g);
    const delivery::TransferResult transfer = delivery::transferNote(ctx->data(), order);
    ASSERT_TRUE(transfer.ok()) << transfer.text.toStdString();

    // The toolbar's values.
    platform::data::DataContext frameFiles(run->data());
    const shell::InvoiceHooks hooks;
    const std::function<void()> refresh;
    const shell::frame::DocumentButtonPress press{run->data(), frameFiles, g, *run->paths(), hooks, refresh, nullptr};
    const auto toolbar = shell::frame::documentContextOf(*shell::frame::documentButton(-66), press);
    ASSERT_TRUE(toolbar);
    // The selection window's, as it opens.
    invoices::InvoiceSelection::forgetChosenKind();
    WindowContext selectionContext(run->data(), QStringLiteral("selection"));
    selectionContext.settings = platform::Settings::open(*run->paths(), u".\\KAL.INI");
    invoices::InvoiceSelection selection(selectionContext);
    ASSERT_TRUE(selection.open());
    const QVariantMap proposed = selection.choice();
    selection.close();

    for (const auto& [kind, values] : {std::pair{invoices::InvoiceListKind::Toolbar, *toolbar},
                                       std::pair{invoices::InvoiceListKind::Selection, proposed}}) {
        SCOPED_TRACE(int(kind));
        WindowContext listContext(run->data(), QStringLiteral("list"));
        listContext.values = values;
        invoices::InvoiceList list(listContext, kind);
        ASSERT_TRUE(list.open());
        list.invoices().setPageSize(10);
        list.invoices().home();
        ASSERT_EQ(list.invoices().rowCount(), 1);
        const platform::data::Record& row = list.invoices().rowRecord(0);
        EXPECT_EQ(invoices::InvoiceId::of(row), transfer.invoice);
        EXPECT_EQ(row.integer(u"ENOTA"), note.enota);
        list.close();
    }
}

}  // namespace test_demosale
