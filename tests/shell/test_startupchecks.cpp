// The main frame's start-up checks: the business premises picked from the register,
// the past-year wallpaper, the partner country fix (blank countries only, one
// transaction, its key written after it succeeded), and the fiscal settings check
// run on the console program's settings file.

#include "shell/startupchecks.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "dictionary/dictionary.h"
#include "platform/config/paths.h"
#include "platform/config/settings.h"
#include "platform/data/context.h"
#include "platform/data/dictionary.h"
#include "platform/data/fileaccess.h"
#include "platform/data/sqlitestore.h"
#include "platform/services/messages.h"
#include "shell/filenames.h"
#include "shell/globals.h"
#include "shell/mainframe.h"
#include "shell/startupsettings.h"
#include "support/testsupport.h"

namespace test_startupchecks {

using platform::MessageIcon;
using platform::dayFromCivil;
using platform::data::DataContext;
using platform::data::DataEnvironment;
using platform::data::FileAccess;
using platform::data::Report;
using platform::data::Status;
using shell::CountryFixResult;

// The literals hold UTF-8 bytes, Slovenian letters included, so they are decoded explicitly. An
// empty literal gives an empty string, which compares equal to a default QString(); the
// blank-country comparisons below rely on that.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// Both warnings of the premises pick start with this text. The one for a premises without a mark
// is exactly this; the one for a register with nothing usable goes on with the error and the file
// name.
const QString kPremisesNotUpdated =
    u8("Podatki poslovnega prostora niso ažurirani ! || Računov za gotovino po 2. januarju 2016 ne morete izdajati ... ");

// One row of the register as a test case writes it. An active value of 0 or a closed value of "Z"
// rules the premises out, and so does a registration day that is too low: the first test puts that
// limit between 9 and 10.
struct Premises {
    int number;
    int active;
    const char* mark;
    const char* closed;
    int registered;  // day of the registration
};

// One SFPARTN row as it stands before the fix runs. An empty country is the blank that the fix may
// fill.
struct Partner {
    std::uint32_t code;
    const char* postCode;
    const char* taxNumber;
    const char* country;
};

// A store connection that fails one update of one table, as a full disk or a lost
// lock would, and lets another station work just before a transaction begins;
// everything else passes through.
class MeddlingStore final : public platform::data::StoreConnection {
    // Forwards a call to the real connection through a pointer to a member of the base class, so
    // virtual dispatch picks the real implementation. Clearing failed_ first makes lastError()
    // answer for the real connection again. It also serves rollback(), since returning a void
    // expression is allowed.
    template <class Method, class... Args>
    auto pass(Method method, Args&&... args)
    {
        failed_ = false;
        return ((*inner_).*method)(std::forward<Args>(args)...);
    }

public:
    // failingUpdate: the number of the update of `table` that fails; 0: none.
    MeddlingStore(std::unique_ptr<StoreConnection> inner, QString table, int failingUpdate,
                  std::function<void()> beforeBegin = {})
        : inner_(std::move(inner)), table_(std::move(table)), failingUpdate_(failingUpdate),
          beforeBegin_(std::move(beforeBegin))
    {
    }

    // Written out instead of using pass() because the result has to be looked at: update()
    // receives only a number, so the handle of the table to watch is noted here. The name is
    // compared exactly as the table specification spells it, hence the lower-case "sfpartn" in the
    // tests.
    std::optional<platform::data::OpenedTable> openTable(const QString& folder,
                                                         const platform::data::TableSpec& spec) override
    {
        failed_ = false;
        auto opened = inner_->openTable(folder, spec);
        if (opened && spec.name == table_)
            handle_ = opened->handle;
        return opened;
    }
    std::optional<QStringList> tablesIn(const QString& folder) override { return pass(&StoreConnection::tablesIn, folder); }
    platform::data::DatabaseLook lookAt(const QString& folder) override { return pass(&StoreConnection::lookAt, folder); }
    bool setMark(const QString& folder, const QString& name, const QString& value) override
    {
        return pass(&StoreConnection::setMark, folder, name, value);
    }
    std::optional<QString> mark(const QString& folder, const QString& name) override
    {
        return pass(&StoreConnection::mark, folder, name);
    }
    // The hook runs before the real transaction begins, so the other station's write is finished
    // by then. The exchange empties beforeBegin_ before the call, so a second begin() does not
    // repeat the meddling.
    bool begin() override
    {
        if (beforeBegin_)
            std::exchange(beforeBegin_, nullptr)();
        return pass(&StoreConnection::begin);
    }
    bool commit() override { return pass(&StoreConnection::commit); }
    void rollback() override { pass(&StoreConnection::rollback); }
    // A const query cannot go through pass(), which writes failed_. It also leaves a made-up
    // failure in place for lastError().
    bool inTransaction() const override { return inner_->inTransaction(); }
    bool beginRead() override { return pass(&StoreConnection::beginRead); }
    bool endRead() override { return pass(&StoreConnection::endRead); }
    bool inRead() const override { return inner_->inRead(); }
    std::optional<std::int64_t> insert(int table, const std::vector<platform::data::StoredValue>& values,
                                       std::int64_t* version) override
    {
        return pass(&StoreConnection::insert, table, values, version);
    }
    // Counts the updates of the watched table and refuses one of them without reaching the real
    // store. With failingUpdate 2 the first update makes the count 1 and passes, the second makes
    // it 2 and fails, and the third passes again. With 0 none fails, because the count is at least
    // 1 when it is compared.
    platform::data::WriteResult update(int table, std::int64_t id, std::optional<std::int64_t> expectedVersion,
                                       const std::vector<platform::data::StoredValue>& values,
                                       std::int64_t* newVersion) override
    {
        if (table == handle_ && ++updates_ == failingUpdate_) {
            failed_ = true;
            return platform::data::WriteResult::Failed;
        }
        return pass(&StoreConnection::update, table, id, expectedVersion, values, newVersion);
    }
    platform::data::WriteResult remove(int table, std::int64_t id, std::optional<std::int64_t> expectedVersion) override
    {
        return pass(&StoreConnection::remove, table, id, expectedVersion);
    }
    // Bulk updates are passed on uncounted; failingUpdate refers to calls of update() alone.
    std::optional<std::int64_t> updateWhere(int table, int index, const std::vector<platform::data::StoredValue>& prefix,
                                            const std::vector<int>& columns,
                                            const std::vector<platform::data::StoredValue>& values) override
    {
        return pass(&StoreConnection::updateWhere, table, index, prefix, columns, values);
    }
    std::optional<std::int64_t> removeWhere(int table, int index,
                                            const std::vector<platform::data::StoredValue>& prefix) override
    {
        return pass(&StoreConnection::removeWhere, table, index, prefix);
    }
    std::optional<platform::data::Row> read(int table, std::int64_t id) override
    {
        return pass(&StoreConnection::read, table, id);
    }
    std::optional<platform::data::Row> firstWith(int table, int column, const platform::data::StoredValue& value) override
    {
        return pass(&StoreConnection::firstWith, table, column, value);
    }
    bool seek(int table, const platform::data::SeekRequest& request, std::vector<platform::data::Row>& out) override
    {
        return pass(&StoreConnection::seek, table, request, out);
    }
    bool seekView(int table, const platform::data::ViewSeekRequest& request,
                  std::vector<platform::data::ViewRow>& out) override
    {
        return pass(&StoreConnection::seekView, table, request, out);
    }
    std::optional<std::int64_t> highest(int table, int index, int part,
                                        const std::vector<platform::data::StoredValue>& prefix) override
    {
        return pass(&StoreConnection::highest, table, index, part, prefix);
    }
    std::optional<std::int64_t> count(int table) override { return pass(&StoreConnection::count, table); }
    bool clear(int table) override { return pass(&StoreConnection::clear, table); }
    // After a made-up failure the real connection knows of no error, so the prepared one is
    // returned until the next forwarded call clears failed_.
    const platform::data::FileError& lastError() const override { return failed_ ? error_ : inner_->lastError(); }

private:
    std::unique_ptr<StoreConnection> inner_;
    QString table_;
    int failingUpdate_;
    std::function<void()> beforeBegin_;
    // Stays -1 until the watched table has been opened through this connection.
    int handle_ = -1;
    // Runs on over the whole life of the connection; neither begin() nor rollback() resets it.
    int updates_ = 0;
    bool failed_ = false;
    // The country fix test compares this code with the result and finds the text again in the
    // message shown to the user.
    platform::data::FileError error_ = platform::data::makeFileError(platform::data::StoreFailure, u8("disk full"));
};

// Each test gets a new fixture, and with it an empty temporary folder that the paths, file names
// and data environment are built on. Test rows are written through writer_, while the checks run
// in a DataContext of their own and so work from what was stored, not from the writer's record
// buffers.
class StartupChecksTest : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, not of this list: folder_ before
    // paths_, then names_, dictionary_, data_ and last writer_. Each one uses those before it, so
    // reordering the declarations would hand over objects that do not exist yet.
    StartupChecksTest()
        : paths_(std::make_shared<const platform::PathMap>(folder_.path())),
          names_(paths_),
          data_(dictionary_, names_.resolver()),
          writer_(data_)
    {
    }

    // Opens the file at its first use and leaves it open in writer_ for later calls. The check is
    // an EXPECT because the ASSERT macros return without a value, which a function returning a
    // reference cannot do.
    FileAccess& open(const char16_t* label)
    {
        FileAccess& f = *writer_.file(label);
        if (!f.isOpen()) {
            EXPECT_EQ(f.open(), Status::Ok);
        }
        return f;
    }

    // Replaces the whole register, so that the cases of one test do not see each other's rows. A
    // failed ASSERT leaves just this helper; the calling test goes on.
    void setPremises(const std::vector<Premises>& premises)
    {
        FileAccess& f = open(u"DavPros");
        ASSERT_EQ(f.emptyFile(), Status::Ok);
        for (const Premises& p : premises) {
            // The record buffer is reused from row to row; clearing it keeps values of the
            // previous row from carrying over.
            f.record().clear();
            f.record().setInteger(u"ZAPSTEV", p.number);
            f.record().setInteger(u"AKTIVNOST", p.active);
            f.record().setText(u"PROSTOR", u8(p.mark));
            f.record().setText(u"ZAPRTJE", u8(p.closed));
            f.record().setInteger(u"DATUMPRIJAVE", p.registered);
            ASSERT_EQ(f.add(), Status::Ok);
        }
    }

    void addUnit(int unit)
    {
        FileAccess& f = open(u"SFENOTE");
        f.record().clear();
        f.record().setInteger(u"ENOTA", unit);
        f.record().setText(u"NAZIV", u8("ENOTA ") + QString::number(unit));
        ASSERT_EQ(f.add(), Status::Ok) << f.lastError().text.toStdString();
    }

    // Unit and date are what the wallpaper check is tested on; the other fields are the same for
    // each document, apart from the running number. That number serves as both ID and document
    // number and is not reset when a test empties DOKUMENT, so it also records the order of entry.
    void addDocument(int unit, platform::DayNumber date)
    {
        FileAccess& f = open(u"DOKUMENT");
        ++documents_;
        f.record().clear();
        f.record().setInteger(u"ID", documents_);
        f.record().setText(u"VRSTAPRODAJE", u8("V"));
        f.record().setInteger(u"ENOTA", unit);
        f.record().setText(u"OZNAKADOKUMENTA", u8("I"));
        f.record().setInteger(u"VRSTAPROMETA", 31);
        f.record().setInteger(u"STEVILKADOKUMENTA", documents_);
        f.record().setDay(u"DATUMDOKUMENTA", date);
        ASSERT_EQ(f.add(), Status::Ok);
    }

    // A partner that comes with a country also gets the country name "DRUGA". If the fix touched
    // such a row, the changed name would show it even where the code stayed the same.
    void addPartners(const std::vector<Partner>& partners)
    {
        FileAccess& f = open(u"SFPARTN");
        for (const Partner& p : partners) {
            f.record().clear();
            f.record().setInteger(u"SIFRA", p.code);
            f.record().setText(u"NAZIV", u8("PARTNER ") + QString::number(p.code));
            f.record().setText(u"POSTNASTEVILKA", u8(p.postCode));
            f.record().setText(u"DAVCNASTEVILKA", u8(p.taxNumber));
            f.record().setText(u"DRZAVA", u8(p.country));
            f.record().setText(u"NAZIVDRZAVE", *p.country ? u8("DRUGA") : QString());
            ASSERT_EQ(f.add(), Status::Ok);
        }
    }

    // DRZAVA and NAZIVDRZAVE of a partner, read in a context of their own.
    std::pair<QString, QString> country(std::uint32_t code)
    {
        // A new context reads the row from the store, so the result does not depend on what
        // writer_ last held in its buffer.
        DataContext reader(data_);
        FileAccess& f = *reader.file(u"SFPARTN");
        EXPECT_EQ(f.open(), Status::Ok);
        // The fetch looks the row up by the key field in the record, so SIFRA has to be set before
        // it.
        f.record().setInteger(u"SIFRA", code);
        EXPECT_EQ(f.fetch(u"SFPARTN:SIFRAKLJUC"), Status::Ok) << code;
        return {f.record().text(u"DRZAVA"), f.record().text(u"NAZIVDRZAVE")};
    }

    platform::Settings kal() { return platform::Settings::open(*paths_, u".\\KAL.INI"); }
    // No value means that the key is absent, the state in which the fix still has to run; "1" is
    // what a successful run leaves behind.
    std::optional<QString> countryFixKey()
    {
        return kal().value(shell::kCountryFixSection.toString(), shell::kCountryFixKey.toString());
    }

    // Declared first, so it is destroyed last: the data environment and its contexts are gone
    // before the folder is.
    testsupport::TempFolder folder_;
    std::shared_ptr<const platform::PathMap> paths_;
    shell::FileNames names_;
    platform::data::Dictionary dictionary_{dictionary::files()};
    DataEnvironment data_;
    DataContext writer_;
    shell::Globals globals_;
    // The checks are not handed this object, yet the messages they show are collected here instead
    // of waiting for a user.
    platform::ScriptedMessageService messages_;
    int documents_ = 0;
};

// --- business premises ---------------------------------------------------------------

TEST_F(StartupChecksTest, PremisesPickTakesTheFirstActiveOpenRegisteredOne)
{
    struct Case {
        const char* what;
        std::vector<Premises> register_;
        const char* picked;
        const char* warning;  // title of the message; nullptr: none
    };
    // In the first case, row 1 is inactive, row 2 is closed and row 3 has registration day 9, so
    // row 4 with day 10 is picked and row 5 is not needed. In the last case, row 1 is usable but
    // has no mark: the pick ends there with a warning and does not move on to PP2.
    const Case cases[] = {
        {"inactive, closed and unregistered ones skipped, then the lowest running number",
         {{1, 0, "NEAKT", "", 100}, {2, 1, "ZAPRT", "Z", 100}, {3, 1, "NEPRIJ", "", 9}, {4, 1, "PP4", "", 10},
          {5, 1, "PP5", "", 100}},
         "PP4", nullptr},
        {"only closed premises", {{1, 1, "ZAPRT", "Z", 100}}, "", " POMEMBNO OPOZORILO"},
        {"an empty register", {}, "", " POMEMBNO OPOZORILO"},
        {"a usable premises without its mark", {{1, 1, "", "", 100}, {2, 1, "PP2", "", 100}}, "", " OPOZORILO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setPremises(c.register_);
        messages_.clear();
        DataContext frame(data_);
        EXPECT_EQ(shell::pickBusinessPremises(frame), u8(c.picked));
        if (!c.warning) {
            EXPECT_TRUE(messages_.shown().empty());
            continue;
        }
        // The count is asserted before the first element is used, so a missing message fails the
        // test instead of reading past the end.
        const std::vector<platform::Message> shown = messages_.shown();
        ASSERT_EQ(shown.size(), 1u);
        const platform::Message& m = shown[0];
        EXPECT_EQ(m.title, u8(c.warning));
        EXPECT_EQ(m.icon, MessageIcon::Information);
        EXPECT_EQ(m.buttons, QStringList{u8("Zapri")});
        // The title tells the two warnings apart. The shorter title belongs to a premises found
        // without a mark, where no file operation failed and the text therefore carries no error.
        if (std::string_view(c.warning) == " OPOZORILO") {
            EXPECT_EQ(m.text, kPremisesNotUpdated);
        } else {
            // The end of the register, and the register's file.
            const QString file = data_.resolvedName(*dictionary_.find(u"DavPros"));
            // The 35 is written out while the error's name comes from RecordNotFound, so the test
            // also pins the number that the user sees for it.
            EXPECT_EQ(m.text, kPremisesNotUpdated + u8("|| Napaka: 35 - ") +
                                  platform::data::fileErrorName(platform::data::RecordNotFound) + u8("||") + file);
        }
    }
}

TEST_F(StartupChecksTest, PremisesPickedOnlyWhenTheFiscalSettingsNameNone)
{
    struct Case {
        const char* what;
        const char* inSettings;             // "Prostor" of C:\FURS\ZENK.INI
        std::vector<Premises> register_;
        const char* prostor;                // the global afterwards
        const char* written;                // the key afterwards
        std::size_t messages;
    };
    // PP1 is usable in the first case as well, but the name in the settings wins and no message
    // appears. In the last case PP1 is closed, so the pick warns once and both the global and the
    // key stay empty.
    const Case cases[] = {
        {"named in the settings", "BLAG", {{1, 1, "PP1", "", 100}}, "BLAG", "BLAG", 0},
        {"picked and written back", "", {{1, 1, "PP1", "", 100}}, "PP1", "PP1", 0},
        // No made-up premises: the invoices then carry none, which the fiscal confirmation refuses.
        {"none usable: none in use, nothing written", "", {{1, 1, "PP1", "Z", 100}}, "", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setPremises(c.register_);
        messages_.clear();
        ASSERT_TRUE(shell::createFiscalFolder(*paths_));
        shell::SettingsFiles files = shell::SettingsFiles::open(*paths_);
        // The cases share one folder, so the key is written even when it is empty: otherwise
        // "BLAG" from the first case would still be in the settings when the second one expects a
        // pick.
        ASSERT_TRUE(files.fiscal.write(u8("FURS"), u8("Prostor"), u8(c.inSettings)));

        DataContext frame(data_);
        shell::Globals globals;
        // The pick is passed in as a function, which lets the settings code ask for a premises
        // when it needs one without knowing the data context.
        shell::readFiscalSettings(files, globals, names_, [&frame] { return shell::pickBusinessPremises(frame); });
        EXPECT_EQ(globals.Prostor, u8(c.prostor));
        // The comparison with an empty string also requires the key to exist; an absent key would
        // give no value and fail.
        EXPECT_EQ(files.fiscal.value(u8("FURS"), u8("Prostor")), u8(c.written));
        EXPECT_EQ(messages_.shown().size(), c.messages);
    }
}

// --- the past-year wallpaper -----------------------------------------------------------

TEST_F(StartupChecksTest, WallpaperFollowsTheLastDocumentOfTheFirstUnit)
{
    // A fixed day keeps the expected years right whatever the clock says.
    const platform::DayNumber today = dayFromCivil(2026, 3, 15);
    struct Document {
        int unit;
        platform::DayNumber date;
    };
    struct Case {
        const char* what;
        std::vector<int> units;
        std::vector<Document> documents;
        bool pastYear;
    };
    // In the fourth case the document of 2 January 2026 is entered before the one of 31 December
    // 2025, and the answer is still "not past", so the date decides and not the order of entry. In
    // the fifth, unit 0 has a document from 2026 but is passed over, and unit 2 with its last
    // document in 2024 gives "past".
    const Case cases[] = {
        {"no unit: an empty date, an earlier year", {}, {}, true},
        {"a unit without documents: today", {1}, {}, false},
        {"the last document from last year", {1}, {{1, dayFromCivil(2025, 1, 10)}, {1, dayFromCivil(2025, 12, 31)}},
         true},
        {"the latest date wins, whatever the order of entry",
         {1},
         {{1, dayFromCivil(2026, 1, 2)}, {1, dayFromCivil(2025, 12, 31)}},
         false},
        {"unit 0 does not count", {0, 2}, {{0, dayFromCivil(2026, 2, 1)}, {2, dayFromCivil(2024, 6, 1)}}, true},
        {"only the first unit counts", {1, 2}, {{1, dayFromCivil(2025, 6, 1)}, {2, dayFromCivil(2026, 2, 1)}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Units and documents left from the previous case would change which unit is first and
        // which date is the latest.
        ASSERT_EQ(open(u"SFENOTE").emptyFile(), Status::Ok);
        ASSERT_EQ(open(u"DOKUMENT").emptyFile(), Status::Ok);
        for (int unit : c.units)
            addUnit(unit);
        for (const Document& d : c.documents)
            addDocument(d.unit, d.date);
        DataContext frame(data_);
        EXPECT_EQ(shell::lastDocumentFromPastYear(frame, today), c.pastYear);
    }
}

// --- the partners' country -------------------------------------------------------------

TEST_F(StartupChecksTest, CountryFixGivesSloveniaOnlyToPartnersWithoutACountry)
{
    struct Case {
        Partner partner;
        const char* country;  // afterwards
    };
    // A blank country becomes SI when the post code's leading number lies from 1000 to 9998 or the
    // tax number has 8 characters; one of the two is enough. Partner 5 fails the first test with
    // 10000 but passes the second, while partner 3 fails both with 9999 and a tax number of 10.
    // Partner 10 would pass both and still keeps HR.
    const Case cases[] = {
        {{1, "1000", "", ""}, "SI"},                      // the lowest Slovenian post code
        {{2, "9998", "", ""}, "SI"},                      // the highest
        {{3, "9999", "1234567890", ""}, ""},              // neither test holds
        {{4, "999", "", ""}, ""},
        {{5, "10000", "12345678", ""}, "SI"},             // a foreign post code, a tax number of 8
        {{6, " 2000 Maribor", "", ""}, "SI"},             // the leading number of the text
        {{7, "SI-1000", "", ""}, ""},                     // not a plain number: 0
        {{8, "", "SI12345678", ""}, ""},                  // a tax number of 10
        {{9, "1010", "ATU12345678", "AT"}, "AT"},         // a country is never overwritten
        {{10, "4000", "12345678", "HR"}, "HR"},
    };
    std::vector<Partner> partners;
    for (const Case& c : cases)
        partners.push_back(c.partner);
    addPartners(partners);

    DataContext fix(data_);
    const std::atomic<bool> stop{false};
    const CountryFixResult result = shell::PartnerCountryFix(fix, stop);
    EXPECT_EQ(result.state, CountryFixResult::State::Done);
    // Partners 1, 2, 5 and 6.
    EXPECT_EQ(result.changed, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.partner.code);
        const auto [code, name] = country(c.partner.code);
        EXPECT_EQ(code, u8(c.country));
        // Code and name must change together: SI goes with SLOVENIJA, a country given beforehand
        // keeps "DRUGA", and a partner left blank has no name either.
        const QString expectedName = code == u8("SI") ? u8("SLOVENIJA") : *c.country ? u8("DRUGA") : QString();
        EXPECT_EQ(name, expectedName);
    }
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(StartupChecksTest, CountryFixFailingHalfWayChangesNothingAndRunsAgainNextTime)
{
    // Each of the three qualifies by its post code, so the fix has three rows to rewrite and the
    // failure falls in the middle.
    addPartners({{1, "1000", "", ""}, {2, "2000", "", ""}, {3, "3000", "", ""}});

    // The second rewrite fails.
    DataEnvironment failing(dictionary_, names_.resolver(), [](platform::data::FileError* error)
                                -> std::unique_ptr<platform::data::StoreConnection> {
        // The real connection reports its own error through the pointer; the wrapper is put around
        // it only if it opened.
        auto inner = platform::data::openSqliteConnection(error);
        if (!inner)
            return nullptr;
        return std::make_unique<MeddlingStore>(std::move(inner), u8("sfpartn"), 2);
    });
    {
        shell::PartnerCountryFixRun* run = shell::startPartnerCountryFix(failing, kal(), nullptr);
        ASSERT_NE(run, nullptr);
        // The run was started without a parent, so nothing else would delete it.
        std::unique_ptr<shell::PartnerCountryFixRun> owned(run);
        // Waits for the run to end, so the result can be checked before the message is shown: that
        // is still queued for this thread until its events are processed.
        const CountryFixResult result = run->wait();
        EXPECT_EQ(result.state, CountryFixResult::State::Failed);
        EXPECT_EQ(result.partner, 2u);
        EXPECT_EQ(result.error.code, platform::data::StoreFailure);
        // Reported on the GUI thread.
        EXPECT_TRUE(messages_.shown().empty());
        // Delivers the queued report; without it the message list would stay empty.
        QCoreApplication::processEvents();
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(messages_.shown()[0].title, u8(" NAPAKA"));
        // The partner's number and name come first, so the user can find the row, followed by the
        // error's code and text.
        EXPECT_EQ(messages_.shown()[0].text, u8("2 - PARTNER 2|| ") + QString::number(result.error.code) + u8(" - ") +
                                                 result.error.text);
        EXPECT_EQ(messages_.shown()[0].buttons, QStringList{u8("ZAPRI")});
    }
    // The first partner's rewrite went back with the rest; the key is not written.
    for (std::uint32_t code : {1u, 2u, 3u})
        EXPECT_EQ(country(code).first, QString()) << code;
    // An absent key is what makes the next start try again; a key written despite the failure
    // would leave these partners blank for good.
    EXPECT_EQ(countryFixKey(), std::nullopt);

    // The next start runs it again.
    std::unique_ptr<shell::PartnerCountryFixRun> again(shell::startPartnerCountryFix(data_, kal(), nullptr));
    ASSERT_NE(again, nullptr);
    // Three, not two: partner 1 had to be rewritten again because its first change was rolled
    // back.
    EXPECT_EQ(again->wait().changed, 3);
    for (std::uint32_t code : {1u, 2u, 3u})
        EXPECT_EQ(country(code).first, u8("SI")) << code;
    EXPECT_EQ(countryFixKey(), u8("1"));
}

TEST_F(StartupChecksTest, CountryFixLeavesACountryThatAnotherStationJustGave)
{
    // Both partners qualify by post code and are blank at the start, so without the meddling both
    // would become SI.
    addPartners({{1, "1000", "", ""}, {2, "2000", "", ""}});
    // Another station gives partner 2 a country after the fix found it blank.
    DataEnvironment meddling(dictionary_, names_.resolver(), [this](platform::data::FileError* error)
                                 -> std::unique_ptr<platform::data::StoreConnection> {
        auto inner = platform::data::openSqliteConnection(error);
        if (!inner)
            return nullptr;
        // With 0 no update fails; the wrapper is used for its hook alone. The hook writes through
        // writer_, which belongs to data_ and not to the environment the fix runs on, so the
        // change reaches the fix from outside.
        return std::make_unique<MeddlingStore>(std::move(inner), u8("sfpartn"), 0, [this] {
            FileAccess& f = open(u"SFPARTN");
            f.record().clear();
            f.record().setInteger(u"SIFRA", 2);
            // The whole row is fetched before one field is changed, so that put() stores the other
            // fields as they were. A failed ASSERT here leaves just the lambda.
            ASSERT_EQ(f.fetch(u"SFPARTN:SIFRAKLJUC"), Status::Ok);
            f.record().setText(u"DRZAVA", u8("IT"));
            ASSERT_EQ(f.put(), Status::Ok);
        });
    });
    DataContext fix(meddling);
    const std::atomic<bool> stop{false};
    const CountryFixResult result = shell::PartnerCountryFix(fix, stop);
    EXPECT_EQ(result.state, CountryFixResult::State::Done);
    // Partner 1 alone is counted; the row that got its country in the meantime is neither
    // overwritten nor reported as changed.
    EXPECT_EQ(result.changed, 1);
    EXPECT_EQ(country(1).first, u8("SI"));
    EXPECT_EQ(country(2).first, u8("IT"));
}

TEST_F(StartupChecksTest, CountryFixRunsOncePerSettingsFile)
{
    addPartners({{1, "1000", "", ""}});
    ASSERT_TRUE(kal().write(shell::kCountryFixSection.toString(), shell::kCountryFixKey.toString(), 1));
    // A null pointer means that no run was started, so there is nothing to own or wait for.
    EXPECT_EQ(shell::startPartnerCountryFix(data_, kal(), nullptr), nullptr);
    EXPECT_EQ(country(1).first, QString());

    // Deleting the key starts it again.
    ASSERT_TRUE(kal().write(shell::kCountryFixSection.toString(), shell::kCountryFixKey.toString(), QString()));
    std::unique_ptr<shell::PartnerCountryFixRun> run(shell::startPartnerCountryFix(data_, kal(), nullptr));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->wait().state, CountryFixResult::State::Done);
    EXPECT_EQ(country(1).first, u8("SI"));
    EXPECT_EQ(countryFixKey(), u8("1"));
    // The run that just succeeded wrote the key itself, which closes the way for the next start
    // just as the hand-written key did above.
    EXPECT_EQ(shell::startPartnerCountryFix(data_, kal(), nullptr), nullptr);
}

TEST_F(StartupChecksTest, StoppedCountryFixLeavesEverythingForTheNextStart)
{
    addPartners({{1, "1000", "", ""}, {2, "2000", "", ""}});
    DataContext fix(data_);
    // Set before the call, so the fix meets the request to stop before it has changed a row.
    // Stopping is a state of its own, apart from Done and Failed, and shows no message.
    const std::atomic<bool> stop{true};
    const CountryFixResult result = shell::PartnerCountryFix(fix, stop);
    EXPECT_EQ(result.state, CountryFixResult::State::Stopped);
    EXPECT_EQ(result.changed, 0);
    EXPECT_EQ(country(1).first, QString());
    EXPECT_TRUE(messages_.shown().empty());
}

// --- once the frame has opened -----------------------------------------------------------

TEST_F(StartupChecksTest, OpenedFrameGetsThePastYearWallpaperAndTheCountryFix)
{
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(Qt::darkGreen);
    // The format argument decides the contents, so the file holds PNG data under a name ending in
    // JPG.
    ASSERT_TRUE(tile.save(folder_.file(u8("PretekloLeto.JPG")), "PNG"));
    addUnit(1);
    // Six days before the date set in DANES below, but in the previous year: the year counts, not
    // the distance.
    addDocument(1, dayFromCivil(2025, 12, 30));
    addPartners({{1, "1000", "", ""}});
    globals_.DANES = dayFromCivil(2026, 1, 5);

    shell::MainFrame frame(shell::MainFrameSetup{.data = data_,
                                                 .globals = globals_,
                                                 .paths = paths_,
                                                 .procedures = shell::ProcedureRegistry::entryProcedures(),
                                                 .opened = {},
                                                 .refreshEInvoiceNames = {}});
    platform::data::DataContext context(data_);
    // The pointer is not put into a unique_ptr as in the other tests, because the run is a child
    // of the frame and the frame deletes it; a second owner would delete it twice.
    shell::PartnerCountryFixRun* run = shell::checksOnceOpened(frame, context, globals_, kal());
    EXPECT_EQ(frame.wallpaperFile(), folder_.file(u8("PretekloLeto.JPG")));

    // The fix belongs to the frame.
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->parent(), &frame);
    EXPECT_EQ(run->wait().changed, 1);
    EXPECT_EQ(countryFixKey(), u8("1"));
}

// --- the fiscal settings ---------------------------------------------------------------

TEST_F(StartupChecksTest, FiscalFolderIsMadeAndOneThatCannotBeStopsTheFrame)
{
    ASSERT_TRUE(shell::createFiscalFolder(*paths_));
    // The path is translated by the path map, so the folder is made inside the temporary folder
    // and not on a real drive C.
    EXPECT_TRUE(QFileInfo(paths_->toLocal(u"C:\\FURS")).isDir());
    EXPECT_TRUE(shell::createFiscalFolder(*paths_));  // already there
    EXPECT_TRUE(messages_.shown().empty());

    // Drive C is a plain file here: no folder can be made on it.
    folder_.write(u8("ni-mapa"), "x");
    folder_.write(platform::PathMap::kConfigFileName.toString(), "[Drives]\r\nC=ni-mapa\r\n");
    // A new map is built after the configuration has been written, and paths_ is left as it was.
    const platform::PathMap blocked(folder_.path());
    EXPECT_FALSE(shell::createFiscalFolder(blocked));
    const std::vector<platform::Message> shown = messages_.shown();
    // The successful calls above showed nothing, so this one message comes from the blocked
    // folder.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, u8(" OPOZORILO"));
    // Just the fixed beginning is compared; the error details that follow are left open.
    EXPECT_TRUE(shown[0].text.startsWith(u8(" Imenika C:\\FURS ni mogoče ustvariti !|| Napaka: ")))
        << shown[0].text.toStdString();
}

TEST_F(StartupChecksTest, FiscalSettingsCheckRunsOnTheConsoleProgramsOwnSettingsFile)
{
    // Section "FILE" named another file.
    names_.setName("DavParm", u8("D:\\FURS\\nastavitve.txt"));
    shell::nameConsoleSettingsFile(names_);
    // The new name replaces the one set above, and the file lies directly in the program's folder.
    EXPECT_EQ(names_.path("DavParm"), folder_.file(u8("davcnaBlagajnaNastavitve.txt")));
    DataContext frame(data_);

    // Nothing installed: nothing runs.
    shell::installFiscalSettingsCheck({});
    shell::checkFiscalSettings(frame, globals_);

    int runs = 0;
    QString checked;
    // The installed function stands in for the console program's check: it notes which settings
    // file it would read and changes the globals it is given, to show whether those changes get
    // back to the frame.
    shell::installFiscalSettingsCheck([&](DataContext& context, shell::Globals& globals) {
        ++runs;
        checked = context.environment().resolvedName(*context.dictionary().find(u"DavParm"));
        globals.Prostor = "PP1";
        globals.Stevilcenje = "C";
    });
    // These differ from the values the check sets, so a check that worked on the frame's own
    // globals would be noticed.
    globals_.Prostor = "PP2";  // as the frame read them from the fiscal settings
    globals_.Stevilcenje = "B";
    shell::checkFiscalSettings(frame, globals_);
    // The function refers to local variables of this test, so it is taken out before they go out
    // of scope; a later call from another test would otherwise use dead references.
    shell::installFiscalSettingsCheck({});
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(checked, folder_.file(u8("davcnaBlagajnaNastavitve.txt")));
    // The frame keeps what it read.
    EXPECT_EQ(globals_.Prostor, "PP2");
    EXPECT_EQ(globals_.Stevilcenje, "B");
}

}  // namespace test_startupchecks
