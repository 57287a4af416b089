/*
 * Lets a test press the e-invoice button of the invoice list and follow the whole run without real
 * windows. The constructor sets the globals, folders, program and records and then builds the
 * steps with standIns(). listOn() gives these steps to an open list and make() starts the run and
 * processes events until it reports an outcome. Each replaced window records the run it received
 * in seen_ and answers as the flags at the end of the class tell it. The external program is
 * really started; its settings and log are plain files in the working folder.
 */
#pragma once
// The fixture of the e-invoice run: the invoice windows' data with e-invoices in use,
// the working data in a folder of their own (named with blanks and quotes), the XML
// folder, the stand-in program tools/zv_einvoice_program copied under a name with
// blanks and quotes, buyer accounts, the firm's accounts, a workstation register of
// its own, and recording stand-ins for the run's windows.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "invoicelistfixture.h"
#include "invoices/einvoicerunner.h"
#include "invoices/einvoicework.h"
#include "platform/core/picture.h"
#include "support/testsupport.h"
#include "support/teststore.h"

namespace invoicetest {

// Everything is protected, for use by the tests derived from it. GoogleTest builds a new object
// for each test, so flags and records of one test do not reach the next.
class EInvoiceRunTest : public InvoiceTest {
protected:
    EInvoiceRunTest()
    {
        // A reference to the shared globals, so the assignments below take effect for the code
        // under test. They come before a list is opened, and the folder values carry the closing
        // slash that workFolder() and xmlFolder() lack.
        shell::Globals& g = shell::globals();
        g.ERACUN = 1;
        g.POTDOERACUNOV = (workFolder() + u'/');
        g.IMENIKARHIVERACUNI = folder_.file(QStringLiteral("arhiv/"));
        g.POTDOXMLRACUNOV = (xmlFolder() + u'/');
        g.IMEXMLEXE = program();
        g.SKLICSISTEM = "RK";
        QDir().mkpath(workFolder());
        QDir().mkpath(xmlFolder());
        // QFile::copy does not create folders, so the program's folder has to exist before the
        // copy.
        QDir().mkpath(QFileInfo(program()).absolutePath());
        QFile::copy(testsupport::binaryDir() + QStringLiteral("/tools/zv_einvoice_program"), program());

        // The letters outside ASCII in the name test the path through the database and the
        // program.
        partner(500, "Čebelarstvo Šuštar Žiga", "D", 1);
        account(200, 1, "056100000012345", "SI BANKA d.d.", "BANKSI2X");
        account(500, 1, "029220012345678", "Žiro banka", "ZIROSI22");
        ownAccount(1, "BIC0SI2X", "051008010486080", "Prva banka");
        // The two invoices have different buyers, each with an account of its own, so an account
        // taken from the wrong buyer can be noticed.
        invoice({.number = 123, .partner = 500});
        line(51, 123, 1, "2", "10.50", "0", "22");
        invoice({.number = 124, .partner = 200});
        line(51, 124, 1, "1", "99.99", "0", "9.5");
        // The steps read the flags only when they are called, so a test may still change pick_ or
        // confirm_ afterwards. To replace a whole step it must change steps_ before listOn().
        steps_ = standIns();
    }

    // Working data beside the XML files, away from the data folder.
    QString resolve(const platform::data::FileDef& d) const override
    {
        const QString name = platform::qs(d.defaultName).toLower();
        if (d.label == "eRACUNI" || d.label == "eRACUNIP" || d.label == "eRACPRIL")
            return QDir(workFolder()).filePath(name);
        return folder_.file(name);
    }

    // Both kinds of blank and quote in these names test how paths are passed to the program.
    // Windows does not allow double quotes in file names, so the fixture needs a file system that
    // does.
    QString workFolder() const { return folder_.file(QStringLiteral("e računi \"delo\"")); }
    QString xmlFolder() const { return folder_.file(QStringLiteral("xml 'izhod'")); }
    QString program() const { return folder_.file(QStringLiteral("program \"XML\" 'x'/zv einvoice \"1\".exe")); }
    QString ownRegister() const { return folder_.file(QStringLiteral("postaja/lastni-eracuni.ini")); }

    // The partner comes first and the account's code second. Both are integers, so swapped
    // arguments compile and store an account for the wrong partner.
    void account(int partner, int code, const char* number, const char* bank, const char* bic, int budget = 0)
    {
        add(u"SFPARRA", {{u"SIFRAPOSLOVNEGARACUNA", std::int64_t{code}},
                         {u"SIFRAPARTNERJA", std::int64_t{partner}},
                         {u"STEVILKARACUNA", QString::fromUtf8(number)},
                         {u"NAZIVBANKE", QString::fromUtf8(bank)},
                         {u"BIC", QString::fromUtf8(bic)},
                         {u"SIFRAPU", std::int64_t{budget}}});
    }
    void ownAccount(int ident, const char* swift, const char* trr, const char* bank)
    {
        add(u"eTRR", {{u"IDENT", std::int64_t{ident}},
                      {u"SWIFT", QString::fromUtf8(swift)},
                      {u"TRR", QString::fromUtf8(trr)},
                      {u"POSLOVNABANKA", QString::fromUtf8(bank)}});
    }

    // The stand-in program's settings ("mode=...").
    void programMode(const QString& settings)
    {
        // Truncate replaces earlier settings as a whole; they do not add up over several calls.
        QFile f(QDir(workFolder()).filePath(QStringLiteral("zv_einvoice_program.conf")));
        // A failed ASSERT_ leaves only this helper. The test that called it goes on unless it
        // checks for a fatal failure itself.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(settings.toUtf8());
    }
    // What the stand-in logged, line by line (empty: it never ran).
    QStringList programLog() const
    {
        QFile f(QDir(workFolder()).filePath(QStringLiteral("zv_einvoice_program.log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // Returns the rest of each matching line in log order: with the prefix "a=", the lines "a=1",
    // "b=2" and "a=3" give "1" and "3".
    QStringList logged(const QString& prefix) const
    {
        QStringList out;
        for (const QString& l : programLog())
            if (l.startsWith(prefix))
                out << l.mid(prefix.size());
        return out;
    }

    // The identities of a working file, read as any SQLite tool would.
    QStringList identities(const char* table) const
    {
        // The constructor makes the folder but not a database in it, and a query before the first
        // write would find no table.
        if (!QFile::exists(testsupport::databaseIn(workFolder())))
            return {};  // nothing was ever written
        return testsupport::sqlRows(testsupport::databaseIn(workFolder()),
                                    QStringLiteral("SELECT IDENTRACUN FROM \"%1\" ORDER BY 1").arg(QString::fromUtf8(table)));
    }

    // An e-invoice another workstation left in the working data.
    void foreignEInvoice(std::uint32_t identity, const char* number)
    {
        // Only records are added and nothing is noted in ownRegister(). That is what makes the
        // invoice foreign: removing this workstation's own work must leave it in place. The first
        // amount is padded with blanks and the others are not.
        add(u"eRACUNI", {{u"IDENTRACUN", std::int64_t{identity}}, {u"STEVILKARACUNA", QString::fromUtf8(number)},
                         {u"ZNESEKRACUNA1", QStringLiteral("        1.00")}, {u"ZNESEKRACUNA2", QStringLiteral("0.00")},
                         {u"ZNESEKRACUNA3", QStringLiteral("1.00")}, {u"ZNESEKRACUNA4", QStringLiteral("0.00")},
                         {u"ZNESEKRACUNA5", QStringLiteral("1.00")}, {u"ZNESEKRACUNASKUPAJ", QStringLiteral("1.00")}});
        add(u"eRACPRIL", {{u"IDENTRACUN", std::int64_t{identity}}, {u"ZAPSTEV", std::int64_t{1}},
                          {u"IMEPRILOGE", QStringLiteral("eRacun_tuj_%1.XML").arg(identity)},
                          {u"POTDOPRILOGE", xmlFolder() + u'/'}});
    }

    // What the stand-ins saw.
    struct Seen {
        // Copies of the run as each step met it. The parameters step records before it changes the
        // run, while the write step records after the identity and PDF name are set, and a failed
        // write leaves no entry in written.
        std::vector<invoices::EInvoiceRun> parameters, written, attachments, printed, registered, takenOut;
        // Counts cancelled picks too.
        int picks = 0;
    };

    // Stand-ins of the windows; the working data are written as the writer would
    // (header, a line, records 1 and 2), the PDF is a small file.
    invoices::EInvoiceSteps standIns()
    {
        invoices::EInvoiceSteps s;
        s.ownRegister = ownRegister();
        // The one real step: it starts the program copied by the constructor, so its command line
        // and result are tested as well.
        s.runProgram = invoices::runEInvoiceProgram;
        // A pick leaves the account in the caller's eTRR buffer, as the picker does.
        s.pickAccount = [this](platform::ui::WindowContext& context, platform::ui::Request,
                               platform::ui::Continuation done) {
            ++seen_.picks;
            // A cancelled pick leaves the eTRR buffer as it was.
            if (!pick_) {
                done(platform::ui::Response::Cancelled);
                return;
            }
            // The answer carries no account, so the buffer must be filled before done() is called.
            // Clearing it first removes fields left from the record read earlier.
            platform::data::Record& account = context.data().file(u"eTRR")->record();
            account.clear();
            account.setText(u"SWIFT", QStringLiteral("PICKSI2X"));
            account.setText(u"TRR", QStringLiteral("051000000000001"));
            account.setText(u"POSLOVNABANKA", QStringLiteral("Izbrana banka"));
            done(platform::ui::Response::Completed);
        };
        s.parameters = [this](platform::ui::WindowContext&, invoices::EInvoiceRun run,
                              std::function<void(invoices::EInvoiceRun)> done) {
            seen_.parameters.push_back(run);
            // A refusal is also passed on through done(), with confirmed false. The run has to
            // learn of it and end by itself.
            run.confirmed = confirm_;
            run.parameters.buyerAccount = QStringLiteral("029220012345678");
            run.parameters.buyerBic = QStringLiteral("ZIROSI22");
            // Only ever switches the mark on; with tickBox_ false the value the run arrived with
            // stays.
            if (tickBox_)
                run.parameters.removePrevious = true;
            done(run);
        };
        s.write = [this](platform::ui::WindowContext& context, invoices::EInvoiceRun run,
                         std::function<void(invoices::EInvoiceRun)> done) {
            // The run goes back without an identity from this step, after a message. Calling
            // done() is needed here too, or make() would wait until its time limit.
            if (writeFails_) {
                platform::showMessage(QStringLiteral("ZAPIS"), QStringLiteral("ni zapisano"));
                done(run);
                return;
            }
            // Removal has to come before the write. writeWorkingData() notes the new invoice as
            // this workstation's own, so removing afterwards would take it out again.
            if (run.parameters.removePrevious)
                invoices::OwnEInvoiceWork(ownRegister()).removeOwn(context.data());
            run.identity = writeWorkingData(context, run);
            // The same name as in attachment record 2 of writeWorkingData(); the two must agree.
            // For invoice 123 it is ePriloga_123_2026.PDF.
            run.pdfFile = xmlFolder() + QStringLiteral("/ePriloga_%1_2026.PDF").arg(run.invoice.stevilkaDokumenta);
            seen_.written.push_back(run);
            done(run);
        };
        s.attachments = [this](platform::ui::WindowContext&, invoices::EInvoiceRun run,
                               std::function<void(invoices::EInvoiceRun)> done) {
            seen_.attachments.push_back(run);
            done(run);
        };
        s.print = [this](platform::ui::WindowContext&, const invoices::EInvoiceRun& run,
                         std::function<void(QString)> done) {
            seen_.printed.push_back(run);
            // The text is handed on as the error and no PDF is made. An empty text means success,
            // both here and in the answer below.
            if (!printError_.isEmpty()) {
                done(printError_);
                return;
            }
            QFile f(run.pdfFile);
            done(f.open(QIODevice::WriteOnly) && f.write("%PDF-1.4\n") > 0 ? QString() : QStringLiteral("ni zapisano"));
        };
        s.registerMade = [this](platform::ui::WindowContext&, const invoices::EInvoiceRun& run) {
            seen_.registered.push_back(run);
            // The run was recorded just before, so the first entry gets 101 and the next 102.
            add(u"eRACZAP", {{u"IDENTRACUN", std::int64_t(seen_.registered.size() + 100)},
                             {u"RACUN", run.registerMark},
                             {u"DATUMRACUNA", std::int64_t{kPrinted}}});
            return true;
        };
        s.takeOut = [this](platform::ui::WindowContext& context, const invoices::EInvoiceRun& run) {
            seen_.takenOut.push_back(run);
            // Deletes by identity from all three tables, so the other invoices in the shared
            // working data stay. It works on the database directly and needs no context.
            for (const char* table : {"eRACUNI", "eRACUNIP", "eRACPRIL"})
                testsupport::sqlRows(testsupport::databaseIn(workFolder()),
                                     QStringLiteral("DELETE FROM \"%1\" WHERE IDENTRACUN = %2")
                                         .arg(QString::fromUtf8(table))
                                         .arg(run.identity));
            (void)context;
        };
        return s;
    }

    // A small e-invoice as the writer leaves it, noted as this workstation's.
    std::uint32_t writeWorkingData(platform::ui::WindowContext& context, const invoices::EInvoiceRun& run)
    {
        // One above the highest identity held in any of the three files, or 1 when they are empty.
        // With 7 in eRACUNI and 9 in eRACPRIL the new one is 10, so a leftover attachment is not
        // joined to the new invoice.
        std::uint32_t identity = 1;
        const std::pair<const char16_t*, const char16_t*> files[] = {
            {u"eRACUNI", u"ERACUNI:IDENTKLJUC"}, {u"eRACUNIP", u"ERACUNIP:IDENTKLJUC"}, {u"eRACPRIL", u"ERACPRIL:IDENTKLJUC"}};
        for (const auto& [label, key] : files)
            for (const QString& held : stored(label, key, u"IDENTRACUN"))
                identity = std::max<std::uint32_t>(identity, held.toUInt() + 1);
        const QString number = QString::number(run.invoice.stevilkaDokumenta);
        // Amounts are stored as text in this picture, so the readers meet formatted numbers and
        // not raw decimals.
        const platform::Picture amount = platform::Picture::parse(QStringLiteral("@n-12.2"));
        const QString total = amount.format(run.total);
        // The total is repeated in several amount fields and the rest are zero. This is enough for
        // the steps that follow, but not a real split of the tax.
        add(u"eRACUNI", {{u"IDENTRACUN", std::int64_t{identity}},
                         {u"STEVILKARACUNA", run.registerMark},
                         {u"STEVILKABANCNEGARACUNA", QStringLiteral("SI56") + run.account.trr},
                         {u"STEVILKABANCNEGARACUNABY", QStringLiteral("SI56") + run.parameters.buyerAccount},
                         {u"NAZIVPARTNERJA1IV", partnerName(run.customer)},
                         {u"ZNESEKRACUNA1", total}, {u"ZNESEKRACUNA2", amount.format(platform::Decimal())},
                         {u"ZNESEKRACUNA3", total}, {u"ZNESEKRACUNA4", amount.format(platform::Decimal())},
                         {u"ZNESEKRACUNA5", total}, {u"ZNESEKRACUNASKUPAJ", total}});
        add(u"eRACUNIP", {{u"IDENTRACUN", std::int64_t{identity}}, {u"ZAPSTEVPOST", std::int64_t{1}},
                          {u"KOLICINA", QStringLiteral("        1.00")}, {u"ZNESEKPOSTAVKE", total},
                          {u"ZNESEKPOSTAVKEVSE", total}, {u"CENA", total}, {u"ZNESEK", total},
                          {u"ZNESEK1", amount.format(platform::Decimal())}});
        add(u"eRACPRIL", {{u"IDENTRACUN", std::int64_t{identity}}, {u"ZAPSTEV", std::int64_t{1}},
                          {u"IMEPRILOGE", QStringLiteral("eRacun_%1_2026.XML").arg(number)},
                          {u"POTDOPRILOGE", xmlFolder() + u'/'}, {u"FORMATPRILOGE", QStringLiteral("XML")}});
        add(u"eRACPRIL", {{u"IDENTRACUN", std::int64_t{identity}}, {u"ZAPSTEV", std::int64_t{2}},
                          {u"IMEPRILOGE", QStringLiteral("ePriloga_%1_2026.PDF").arg(number)},
                          {u"POTDOPRILOGE", xmlFolder() + u'/'}, {u"FORMATPRILOGE", QStringLiteral("PDF")}});
        // The note joins the resolved name of the eRACUNI file with the identity. Without it a
        // later removeOwn() would have no record that this invoice belongs to the workstation.
        EXPECT_TRUE(invoices::OwnEInvoiceWork(ownRegister())
                        .noteWritten(context.data().environment().resolvedName(context.data().file(u"eRACUNI")->def()),
                                     identity));
        return identity;
    }

    QString partnerName(std::uint32_t code)
    {
        // Names and codes are read in two passes over the same key, so equal positions belong to
        // the same partner. An unknown code gives an empty name.
        const std::vector<QString> names = stored(u"SFPARTN", u"SFPARTN:SIFRAKLJUC", u"NAZIV");
        const std::vector<QString> codes = stored(u"SFPARTN", u"SFPARTN:SIFRAKLJUC", u"SIFRA");
        for (std::size_t i = 0; i < codes.size(); ++i)
            if (codes[i].toUInt() == code)
                return names[i];
        return {};
    }

    // The list on kind 51 of warehouse 1 with the stand-ins, on invoice `number`.
    OpenList listOn(int number)
    {
        OpenList l = openInvoices(invoices::InvoiceListKind::Selection, listValues("V", 51, 1));
        l->setEInvoiceSteps(steps_);
        // The page size is set before home() so that it applies to the rows loaded there. The
        // search below sees only the rows the list then holds.
        l->invoices().setPageSize(50);
        l->invoices().home();
        // Without a match the highlight stays where home() left it, so a test should ask only for
        // a number that is in the list.
        for (int r = 0; r < l->invoices().rowCount(); ++r)
            if (l->invoices().rowRecord(r).integer(u"STEVILKADOKUMENTA") == number)
                l->invoices().highlight(r);
        return l;
    }

    using Outcome = invoices::EInvoiceRunner::Outcome;
    // Starts the e-invoice button (or "XML") and waits for the run's end, running events.
    std::optional<Outcome> make(OpenList& l, bool xmlOnly = false, const std::function<void()>& whileWaiting = {})
    {
        std::optional<Outcome> outcome;
        if (xmlOnly)
            l->runEInvoiceProgram([&](Outcome o) { outcome = o; });
        else
            l->makeEInvoice([&](Outcome o) { outcome = o; });
        QDeadlineTimer deadline(60000);
        // A run may end inside the call above; the loop is then skipped and whileWaiting is not
        // called. An empty result means that the 60 seconds ran out.
        while (!outcome && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // Called once per round on the same thread, so a test can look at or change things
            // while the program is still running.
            if (whileWaiting)
                whileWaiting();
            // A short pause keeps the wait from using up the processor the external program needs.
            QThread::msleep(5);
        }
        return outcome;
    }

    // The messages shown, for a failure's report.
    std::string messagesShown() const
    {
        std::string out;
        for (const auto& m : messages_.shown())
            out += (m.title + QStringLiteral(": ") + m.text + u'\n').toStdString();
        for (const QString& line : programLog())
            out += "program: " + line.toStdString() + "\n";
        return out;
    }

    // xmllint's verdict on a file ("" when well-formed).
    static QString xmllint(const QString& file)
    {
        QProcess p;
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
        // Also false when xmllint is not installed, so a missing tool shows up as a failure and
        // not as a well-formed file.
        if (!p.waitForFinished(30000))
            return QStringLiteral("xmllint did not run");
        // The added " (exit)" keeps the answer from being empty when the tool fails without
        // writing to its error output.
        return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError()) + QStringLiteral(" (exit)");
    }

    invoices::EInvoiceSteps steps_;
    Seen seen_;
    // These flags choose the answers of the steps. As they stand, the pick and the parameters are
    // accepted, the write succeeds and earlier work is kept.
    bool pick_ = true;
    bool confirm_ = true;
    bool tickBox_ = false;
    bool writeFails_ = false;
    // A text set here makes the print step fail with it.
    QString printError_;
};

}  // namespace invoicetest
