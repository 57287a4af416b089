#pragma once
// The fixture of the fiscal exchange: a cash invoice ready to be confirmed (premises,
// device, numbering mode, a seller with a tax number, a VAT-paying buyer), an exchange
// folder and the stand-in console tools/zv_fiscal_console in a working folder, both
// named with blanks and quotes; the stand-in is driven by its settings file there.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <memory>
#include <optional>

#include "invoicelistfixture.h"
#include "invoices/fiscalexchange.h"
#include "support/testsupport.h"

namespace invoicetest {

class FiscalTest : public InvoiceTest {
protected:
    FiscalTest()
    {
        shell::Globals& g = shell::globals();
        g.DAVCNASTEVILKA = 12345678;
        g.ZavezanecFirme = "D";
        g.DDVVisja = d("22");
        g.DDVNizja = d("9.5");
        g.DDVObrVisja = d("22");
        g.DDVObrNizja = d("9.5");
        // QFile creates a file but not a missing folder, so console() could not write its settings
        // without these two calls.
        QDir().mkpath(exchange());
        QDir().mkpath(consoleFolder());
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{500}}, {u"NAZIV", QStringLiteral("Plačnik")},
                         {u"DDV", QStringLiteral("D")}, {u"DAVCNASTEVILKA", QStringLiteral("98765432")}});
        add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{7}}, {u"IME", QStringLiteral("Prodajalka")},
                          {u"DAVCNASTEV", QStringLiteral("11223344")}});
        // This row leaves out DAVCNASTEV: passing seller 8 to cashInvoice() gives an invoice whose
        // seller has no tax number.
        add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{8}}, {u"IME", QStringLiteral("Brez številke")}});
        cashInvoice(1234);
        // 2 pieces at 10 without VAT make 20.00 and 22 % adds 4.40, so invoice 1234 comes to
        // 24.40.
        line(51, 1234, 1, "2", "10", "0", "22");
    }

    void cashInvoice(int number, const char* payment = "B", const char* premises = "PP1", int seller = 7)
    {
        // Stores the header only; an invoice with another number has no lines until the test calls
        // line() with kind 51 and that number. Sales type, mark, kind and number must match what
        // id() returns, or storedInvoice() looks for a different invoice.
        add(u"RACUNI", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                        {u"OZNAKADOKUMENTA", QStringLiteral("F")},
                        {u"VRSTAPROMETA", std::int64_t{51}},
                        {u"STEVILKADOKUMENTA", std::int64_t{number}},
                        {u"ENOTA", std::int64_t{1}},
                        {u"DATUMDOKUMENTA", std::int64_t{platform::dayFromCivil(2016, 1, 5)}},
                        {u"URADOKUMENTA", std::int64_t{platform::clockFromTime(8, 3, 7)}},
                        {u"DATUMVALUTE", std::int64_t{platform::dayFromCivil(2016, 1, 13)}},
                        {u"PARTNER", std::int64_t{500}},
                        {u"STATUSPARTNERJA", QStringLiteral("D")},
                        {u"REFERENT", std::int64_t{seller}},
                        {u"NACINPLACILA", QString::fromUtf8(payment)},
                        {u"NACINDODELJEVANJASTEVILK", QStringLiteral("C")},
                        {u"OZNAKAPOSLOVNIPROSTOR", QString::fromUtf8(premises)},
                        {u"OZNAKANAPRAVE", QStringLiteral("BLAG1")},
                        {u"OPOMBEDOKUMENTA1", QStringLiteral("Prva opomba")}});
    }

    static invoices::InvoiceId id(int number = 1234)
    {
        return {QStringLiteral("V"), QStringLiteral("F"), 51, number};
    }

    QString exchange() const { return folder_.file(QStringLiteral("FURS \"mapa\" 'izmenjave'")); }
    QString consoleFolder() const { return folder_.file(QStringLiteral("konzola \"v\" mapi")); }
    QString dataFolder() const { return folder_.path(); }
    static QString standIn() { return testsupport::binaryDir() + QStringLiteral("/tools/zv_fiscal_console"); }

    // The stand-in's settings ("mode=...", "delay=..." lines).
    void console(const QString& settings)
    {
        QFile f(consoleFolder() + QStringLiteral("/zv_fiscal_console.conf"));
        // A failed ASSERT leaves only this method; the test itself goes on with the failure
        // recorded. Truncate makes each call replace the earlier settings instead of adding to
        // them.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(settings.toUtf8());
    }

    invoices::FiscalSettings settings(std::chrono::seconds limit = std::chrono::seconds(20),
                                      const QString& program = standIn()) const
    {
        invoices::FiscalSettings s;
        s.folder = exchange() + u'/';
        s.requestFile = exchange() + QStringLiteral("/RacunZaFurs.TXT");
        s.prikaz = 1;
        s.dataFolder = dataFolder();
        s.configFile = folder_.file(QStringLiteral("zadaver.conf"));
        s.console.program = program;
        // The check has to be made on the same path as `program`, so that the two never disagree.
        s.console.check = platform::checkProgramPath(program);
        s.console.timeLimit = limit;
        s.console.workingFolder = consoleFolder();
        return s;
    }

    // Another workstation's settings: an exchange folder and a console folder of its own
    // (its stand-in driven by its own settings file), and its own time limit.
    invoices::FiscalSettings stationSettings(const QString& station, std::chrono::seconds limit,
                                             const QString& consoleSettings) const
    {
        // Only the exchange folder, the request file and the working folder are replaced below;
        // data folder, configuration file and program stay shared with settings(), as for two
        // workstations on the same data.
        invoices::FiscalSettings s = settings(limit);
        const QString exchangeFolder = folder_.file(QStringLiteral("FURS ") + station);
        s.folder = exchangeFolder + u'/';
        s.requestFile = exchangeFolder + QStringLiteral("/RacunZaFurs.TXT");
        s.console.workingFolder = folder_.file(QStringLiteral("konzola ") + station);
        // The constructor creates only the default pair of folders, so each station's own pair is
        // made here.
        QDir().mkpath(exchangeFolder);
        QDir().mkpath(s.console.workingFolder);
        QFile f(s.console.workingFolder + QStringLiteral("/zv_fiscal_console.conf"));
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(consoleSettings.toUtf8());
        return s;
    }

    // The arguments the stand-in got (empty when it did not run).
    QStringList consoleArguments() const { return consoleArguments(consoleFolder()); }
    // For a station, pass the console.workingFolder of its settings.
    static QStringList consoleArguments(const QString& folder)
    {
        QFile f(folder + QStringLiteral("/zv_fiscal_console.args"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        // A NUL ends each argument, so "a\0b\0" splits into "a", "b" and an empty tail. Empty
        // arguments in the middle are kept.
        for (const QByteArray& a : f.readAll().split('\0'))
            out << QString::fromUtf8(a);
        // Drops the empty tail. split() returns at least one element even for an empty file, so
        // there is always something to remove.
        out.removeLast();
        return out;
    }

    // Waits (running events) until `done` holds, at most `seconds`.
    static bool waitFor(const std::function<bool()>& done, int seconds = 30)
    {
        QDeadlineTimer deadline(seconds * 1000);
        // The condition is asked first, so one that already holds returns without running any
        // events. It is asked repeatedly and must therefore have no side effects.
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // processEvents() returns early when nothing is pending; the pause keeps the loop from
            // spinning.
            QThread::msleep(5);
        }
        // Asked once more, so a condition met during the last pass counts even though the time has
        // run out.
        return done();
    }

    // One exchange to its end with a request lock of its own; on a workstation whose clock
    // is `clockAhead` seconds ahead of this machine's (behind when negative).
    std::optional<invoices::FiscalExchange::Outcome> exchangeOnce(const invoices::FiscalSettings& s,
                                                                  platform::data::DataContext& data, int number = 1234,
                                                                  qint64 clockAhead = 0)
    {
        // Lock and outcome are declared before the exchange and so are destroyed after it: the
        // exchange works with the lock, and its callback writes to the outcome by reference, also
        // if the wait below gives up.
        invoices::RequestFileLock lock;
        QString why;
        EXPECT_EQ(lock.take(s.requestFile, &why), invoices::RequestFileLock::Taken::Yes) << why.toStdString();
        std::optional<invoices::FiscalExchange::Outcome> outcome;
        invoices::FiscalExchange exchange(data, id(number), s, lock, nullptr);
        // The offset is added to the current time at each call, so the shifted clock keeps
        // running; -3600 puts it an hour behind. It is set before run() so that the whole exchange
        // uses it.
        if (clockAhead != 0)
            exchange.setClock([clockAhead] { return QDateTime::currentDateTime().addSecs(clockAhead); });
        exchange.run([&outcome](invoices::FiscalExchange::Outcome o) { outcome = o; });
        // 60 seconds leave room beyond the default console limit of 20. If they pass, the test
        // fails here and the caller gets an empty optional.
        EXPECT_TRUE(waitFor([&outcome] { return outcome.has_value(); }, 60));
        return outcome;
    }

    // An exchange under way (its console running): its outcome once it has ended.
    struct RunningExchange {
        // Held by pointer so that the lock's address, which the exchange is given, stays the same
        // when this struct is moved. Being declared first, it is also destroyed after the
        // exchange.
        std::unique_ptr<invoices::RequestFileLock> lock = std::make_unique<invoices::RequestFileLock>();
        std::unique_ptr<invoices::FiscalExchange> exchange;
        std::shared_ptr<std::optional<invoices::FiscalExchange::Outcome>> outcome =
            std::make_shared<std::optional<invoices::FiscalExchange::Outcome>>();
    };
    static RunningExchange startExchange(const invoices::FiscalSettings& s, platform::data::DataContext& data,
                                         int number = 1234)
    {
        RunningExchange running;
        QString why;
        EXPECT_EQ(running.lock->take(s.requestFile, &why), invoices::RequestFileLock::Taken::Yes) << why.toStdString();
        running.exchange = std::make_unique<invoices::FiscalExchange>(data, id(number), s, *running.lock, nullptr);
        // The callback holds its own share of the outcome, so it can still write after `running`
        // has been moved to the caller.
        running.exchange->run([outcome = running.outcome](invoices::FiscalExchange::Outcome o) { *outcome = o; });
        return running;
    }

    // The stored invoice's fields, read by a context of its own.
    platform::data::Record storedInvoice(int number = 1234)
    {
        platform::data::DataContext reader(env_);
        platform::data::FileAccess& f = *reader.file(u"RACUNI");
        EXPECT_EQ(f.open(), platform::data::Status::Ok);
        // Clearing first leaves only the key parts set by id() in the record that the fetch
        // searches with.
        f.record().clear();
        id(number).setInto(f.record());
        EXPECT_EQ(f.fetch(u"RACUNI:STEVILKAKLJUC"), platform::data::Status::Ok);
        // Copied before the file closes and the context ends, so the caller's record depends on
        // neither.
        platform::data::Record r = f.record();
        (void)f.close();
        return r;
    }
};

}  // namespace invoicetest
