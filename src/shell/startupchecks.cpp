/*
 * Carries out the checks that go with start-up: an installed fiscal check, the search for a usable
 * business premises, the test whether the last document is from a past year, and the one-time
 * filling in of Slovenia as partners' country. All but the last run on the caller's thread through
 * the data context they are given. The country fix runs on a worker with a context of its own, so
 * it may go on after the start-up's context is gone. Its result passes back under a mutex, and a
 * settings key written on success keeps later starts from running it again.
 */
#include "shell/startupchecks.h"

#include "platform/core/decimal.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/errorreporter.h"
#include "shell/filenames.h"
#include "shell/globals.h"
#include "shell/mainframe.h"

#include <vector>

namespace shell {

using platform::MessageIcon;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::FileError;
using platform::data::Report;
using platform::data::Status;

namespace {

// The one slot that installing writes and checkFiscalSettings reads, handed out by reference. As a
// function's static it is made on first use, so it exists however early a check is installed.
FiscalSettingsCheck& installedFiscalCheck()
{
    static FiscalSettingsCheck check;
    return check;
}

// "35 - Record Not Found": a file error as the messages show it.
QString errorPart(const FileError& error)
{
    return QString::number(error.code) + QStringLiteral(" - ") + error.text;
}

const QString kPremisesNotUpdated = QStringLiteral(
    "Podatki poslovnega prostora niso ažurirani ! || Računov za gotovino po 2. januarju 2016 ne morete izdajati ... ");

}  // namespace

// --- the fiscal settings -----------------------------------------------------------

void installFiscalSettingsCheck(FiscalSettingsCheck check)
{
    // Replaces whatever was installed before; an empty function leaves checkFiscalSettings with
    // nothing to run.
    installedFiscalCheck() = std::move(check);
}

void nameConsoleSettingsFile(FileNames& names)
{
    // No folder: the program's own, where the console program keeps it.
    names.setName("DavParm", QStringLiteral("davcnaBlagajnaNastavitve.txt"));
}

void checkFiscalSettings(DataContext& context, const Globals& globals)
{
    if (const FiscalSettingsCheck& check = installedFiscalCheck()) {
        // The check works on a copy, so values it assigns in the globals are dropped with the copy
        // and the program's own stay as they were.
        Globals scratch = globals;
        check(context, scratch);
    }
}

// --- the business premises ---------------------------------------------------------

PremisesScan scanBusinessPremises(DataContext& context)
{
    PremisesScan scan;
    FileAccess* premises = context.file(u"DavPros");
    if (!premises) {
        // Without a file object there is no lastError() to ask, so the error is made here for the
        // message to show.
        scan.error = platform::data::makeFileError(platform::data::FileNotFound);
        return scan;
    }
    // Taken before the open, so that the message about a failed open can name the file too.
    scan.fileName = context.environment().resolvedName(premises->def());
    if (premises->open(Report::Quiet) != Status::Ok) {
        scan.error = premises->lastError();
        return scan;
    }
    Status read = premises->setToStart(u"DAVPROS:KLJUCZAPSTEV");
    // The first usable record in key order wins. The loop also ends on a failed read or at the end
    // of the file, and then the file's last error tells why nothing was found.
    while (read == Status::Ok && (read = premises->next(Report::Quiet)) == Status::Ok) {
        const auto& record = premises->record();
        // Usable means active, not marked closed with "Z", and with a registration date of at
        // least 10; a record with date 0 is passed over.
        const bool usable = record.integer(u"AKTIVNOST") != 0 && record.text(u"ZAPRTJE") != u"Z" &&
                            record.integer(u"DATUMPRIJAVE") >= 10;
        if (usable) {
            scan.found = true;
            scan.mark = record.text(u"PROSTOR");
            break;
        }
    }
    if (!scan.found)
        scan.error = premises->lastError();
    (void)premises->close(Report::Quiet);  // only read
    return scan;
}

// Three outcomes: nothing found shows the error and the file's name, a premises found with a blank
// mark shows the shorter warning, and one with a mark shows nothing.
void reportBusinessPremises(const PremisesScan& scan, MessageIcon icon)
{
    if (!scan.found)
        platform::showMessage(QStringLiteral(" POMEMBNO OPOZORILO"),
                              kPremisesNotUpdated + QStringLiteral("|| Napaka: ") + errorPart(scan.error) +
                                  QStringLiteral("||") + scan.fileName,
                              icon, {QStringLiteral("Zapri")});
    else if (scan.mark.trimmed().isEmpty())
        platform::showMessage(QStringLiteral(" OPOZORILO"), kPremisesNotUpdated, icon, {QStringLiteral("Zapri")});
}

QString pickBusinessPremises(DataContext& context)
{
    const PremisesScan scan = scanBusinessPremises(context);
    reportBusinessPremises(scan, MessageIcon::Information);
    // Empty when nothing was found; the user has been told by then.
    return scan.found ? scan.mark : QString();
}

// --- the past-year wallpaper -------------------------------------------------------

bool lastDocumentFromPastYear(DataContext& context, platform::DayNumber today)
{
    FileAccess* units = context.file(u"SFENOTE");
    FileAccess* documents = context.file(u"DOKUMENT");
    if (!units || !documents || units->open(Report::Quiet) != Status::Ok)
        return false;

    platform::DayNumber last = platform::kNoDate;
    units->record().clear();
    units->record().setInteger(u"ENOTA", 1);
    if (units->setPosition(u"SFENOTE:ENOTAKLJUC") == Status::Ok && units->next(Report::Quiet) == Status::Ok) {
        // Today stands in until a document is read, so a unit without documents, or a document
        // file that does not open, does not count as past year.
        last = today;
        if (documents->open(Report::Quiet) == Status::Ok) {
            documents->record().clear();
            // The number comes from the unit record just read, not from the 1 the search was set
            // to.
            documents->record().setInteger(u"ENOTA", units->record().integer(u"ENOTA"));
            // From the unit's end backwards: its latest-dated document.
            if (documents->setRange(u"DOK:ENOTADATUMKLJUC", 1) == Status::Ok &&
                documents->previous(Report::Quiet) == Status::Ok)
                last = documents->record().day(u"DATUMDOKUMENTA");
            (void)documents->close(Report::Quiet);  // only read
        }
    }
    (void)units->close(Report::Quiet);  // only read
    // Only the years count: with today 2 January 2024, a last document of 31 December 2023 gives
    // true and one of 1 January 2024 gives false.
    return platform::yearOf(last) < platform::yearOf(today);
}

// --- the partners' country ---------------------------------------------------------

bool looksSlovenian(const platform::data::Record& partner)
{
    // Both bounds below belong to the range: 1000 and 9998 pass, while 9999 is decided by the
    // length of the tax number.
    const platform::Decimal postCode =
        platform::Decimal::numericValue(partner.text(u"POSTNASTEVILKA").left(8).toStdString());
    if (postCode >= platform::Decimal(1000) && postCode <= platform::Decimal(9998))
        return true;
    // Stored without trailing blanks.
    return partner.text(u"DAVCNASTEVILKA").size() == 8;
}

namespace {

bool needsSlovenia(const platform::data::Record& partner)
{
    // A country already entered is never overwritten, whatever the post code says.
    return partner.text(u"DRZAVA").trimmed().isEmpty() && looksSlovenian(partner);
}

}  // namespace

// Works in two passes: the codes of partners to change are collected first, then each is read
// again and rewritten in a single transaction. Either all the rewrites are kept or none.
CountryFixResult PartnerCountryFix(DataContext& context, const std::atomic<bool>& stop)
{
    using State = CountryFixResult::State;
    CountryFixResult result;
    // The state set here is also what keeps the later steps from running: each goes on only while
    // it is still Done.
    const auto fail = [&result](const FileError& error) {
        result.state = State::Failed;
        result.error = error;
    };

    FileAccess* partners = context.file(u"SFPARTN");
    if (!partners) {
        fail(platform::data::makeFileError(platform::data::FileNotFound));
        return result;
    }
    if (partners->open(Report::Quiet) != Status::Ok) {
        fail(partners->lastError());
        return result;
    }
    // The partners to change are looked for first, without holding the file: the
    // transaction then lasts only as long as their rewrites.
    const QString byCode = QStringLiteral("SFPARTN:SIFRAKLJUC");
    std::vector<std::int64_t> codes;
    Status read = partners->setToStart(byCode);
    while (read == Status::Ok && (read = partners->next(Report::Quiet)) == Status::Ok)
        if (needsSlovenia(partners->record()))
            codes.push_back(partners->record().integer(u"SIFRA"));
    // NotFound is the normal end of the file. Anything else means the list may be incomplete, so
    // nothing is rewritten.
    if (read != Status::NotFound)
        fail(partners->lastError());

    if (result.state == State::Done) {
        DataContext::Transaction transaction(context);
        if (!transaction.ok())
            fail(transaction.error());
        for (std::size_t i = 0; i < codes.size() && result.state == State::Done; ++i) {
            // Looked at before each rewrite, so a stop waits for one partner at most; leaving
            // without a commit undoes those already rewritten.
            if (stop) {
                result.state = State::Stopped;
                break;
            }
            auto& partner = partners->record();
            partner.clear();
            partner.setInteger(u"SIFRA", codes[i]);
            // Read again inside the transaction: another station may have changed it.
            const Status found = partners->fetch(byCode, Report::Quiet);
            // Deleted meanwhile, or given a country by another station: skipped, and not counted
            // as changed.
            if (found == Status::NotFound || (found == Status::Ok && !needsSlovenia(partner)))
                continue;
            if (found == Status::Ok) {
                partner.setText(u"DRZAVA", QStringLiteral("SI"));
                partner.setText(u"NAZIVDRZAVE", QStringLiteral("SLOVENIJA"));
            }
            if (found != Status::Ok || partners->put() != Status::Ok) {
                // Names the partner for the message; failures outside this loop leave the number
                // as it was.
                result.partner = std::uint32_t(codes[i]);
                result.partnerName = partner.text(u"NAZIV");
                fail(partners->lastError());
                break;
            }
            ++result.changed;
        }
        if (result.state == State::Done && !transaction.commit())
            fail(transaction.error());
        // Otherwise the transaction rolls back as it goes.
    }
    (void)partners->close(Report::Quiet);  // committed or rolled back: nothing left to complete
    // The rewrites counted so far were rolled back, so none of them stands.
    if (result.state != State::Done)
        result.changed = 0;
    return result;
}

PartnerCountryFixRun::PartnerCountryFixRun(platform::data::DataEnvironment& environment, platform::Settings kal,
                                           QObject* parent)
    : QObject(parent), environment_(environment), kal_(std::move(kal))
{
    // A failure is shown on the GUI thread, so that the worker never waits for it: the
    // frame may be closing and waiting for the worker.
    worker_ = platform::runOnWorker(
        this, [this] { return run(); },
        [this](const CountryFixResult& result) {
            // Done and Stopped pass without a word.
            if (result.state == CountryFixResult::State::Failed)
                report(result);
        });
}

PartnerCountryFixRun::~PartnerCountryFixRun()
{
    // Set before the wait, so that the worker gives up at its next partner. The wait itself is
    // needed because the worker uses this object's members.
    stop_ = true;
    worker_.wait();
}

CountryFixResult PartnerCountryFixRun::wait()
{
    worker_.wait();
    // run() stores its result before it returns, so it is there once the worker has ended.
    return result().value_or(CountryFixResult{});
}

std::optional<CountryFixResult> PartnerCountryFixRun::result() const
{
    std::lock_guard lock(mutex_);
    return result_;
}

CountryFixResult PartnerCountryFixRun::run()
{
    CountryFixResult result;
    {
        platform::ProcedureScope scope(QStringLiteral("PartnerCountryFix"));
        // The worker's own context: the start-up's is let go as soon as the frame's opening checks
        // return, possibly while this still runs.
        DataContext context(environment_);
        result = PartnerCountryFix(context, stop_);
    }
    // Written only after a full success, so a stopped or failed fix is tried again on the next
    // start.
    if (result.state == CountryFixResult::State::Done)
        kal_.write(kCountryFixSection.toString(), kCountryFixKey.toString(), 1);
    {
        std::lock_guard lock(mutex_);
        result_ = result;
    }
    return result;
}

void PartnerCountryFixRun::report(const CountryFixResult& result)
{
    // Partner 0 means the failure belongs to no single partner, such as a failed open or commit;
    // the error then stands alone.
    const QString partner = result.partner == 0 ? QString()
                                                : QString::number(result.partner) + QStringLiteral(" - ") +
                                                      result.partnerName + QStringLiteral("|| ");
    platform::showMessage(QStringLiteral(" NAPAKA"), partner + errorPart(result.error), MessageIcon::Information,
                          {QStringLiteral("ZAPRI")});
}

PartnerCountryFixRun* startPartnerCountryFix(platform::data::DataEnvironment& environment, platform::Settings kal,
                                             QObject* owner)
{
    if (kal.readWhole<int>(kCountryFixSection.toString(), kCountryFixKey.toString(), {}) == 1)
        return nullptr;
    // The owner deletes it as its QObject parent, and the destructor then stops the worker and
    // waits for it.
    return new PartnerCountryFixRun(environment, std::move(kal), owner);
}

// --- once the frame's window has opened ---------------------------------------------

PartnerCountryFixRun* checksOnceOpened(MainFrame& frame, DataContext& context, const Globals& globals,
                                       platform::Settings kal)
{
    frame.setPastYear(lastDocumentFromPastYear(context, globals.DANES));
    // Takes the environment, not the context, because the fix outlives this call. Null when the
    // fix was already done.
    return startPartnerCountryFix(context.environment(), std::move(kal), &frame);
}

}  // namespace shell
