/*
 * Takes one invoice through the checks, the working-data writer, the attachments, the PDF and the
 * register record, and starts the outside program when the user wants no further e-invoice.
 * makeEInvoice does the checks itself, then passes an EInvoiceRun by value along a chain of
 * callbacks: afterParameters, afterWrite, printAttachment, afterPrint, runProgram. A started run
 * reports its end through stop, which frees the runner before it tells the caller. The callbacks
 * hold a weak pointer to life_, so a step that answers after the runner is gone touches nothing.
 * account_ and seriesOpen_ carry over from one e-invoice to the next and are what makes several of
 * them a series.
 */
#include "invoices/einvoicerunner.h"

#include <algorithm>

#include <QStringList>

#include "invoices/einvoiceattachments.h"
#include "invoices/einvoiceparameters.h"
#include "invoices/einvoicework.h"
#include "invoices/einvoicewriter.h"
#include "partners/banksissuer.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "shell/globals.h"
#include "shell/recordlookup.h"

namespace invoices {

using platform::MessageIcon;
using platform::Picture;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::ui::Request;
using platform::ui::Response;
using platform::ui::WindowContext;

namespace {

const QString kWarning = QStringLiteral(" OPOZORILO");
// The affirmative answer must stay first in these lists: yes() tests for button 1 and makes button
// 2 the default.
const QStringList kDaNe = {QStringLiteral("Da"), QStringLiteral("Ne")};
const QStringList kDANE = {QStringLiteral("DA"), QStringLiteral("NE")};

// The function-local static is constructed on first use, so installing a print does not depend on
// the order in which static objects of different files are initialised.
EInvoicePrint& installedPrint()
{
    static EInvoicePrint print;
    return print;
}

int showRunnerMessage(WindowContext& ctx, const QString& title, const QString& text, MessageIcon icon,
                      const QStringList& buttons = {}, int defaultButton = 1)
{
    return platform::showMessage(title, text, icon, buttons, defaultButton, ctx.window);
}

// "Da" (the first button) of a question whose default is "Ne".
bool yes(WindowContext& ctx, const QString& title, const QString& text, MessageIcon icon, const QStringList& buttons)
{
    // Any result other than 1 counts as a refusal.
    return showRunnerMessage(ctx, title, text, icon, buttons, 2) == 1;
}

// Accepts the ASCII digits 0 to 9 only, where QChar::isDigit would also take digits of other
// scripts. Empty text fails, and so does a blank anywhere, as in "12 34".
bool allDigits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

// Replaces a print installed before. Runners that already exist use the new one too, because the
// standard print step looks it up at each call.
void installEInvoicePrint(EInvoicePrint print) { installedPrint() = std::move(print); }

EInvoiceSteps EInvoiceSteps::standard()
{
    EInvoiceSteps s;
    s.pickAccount = partners::BrowseTRR_Swift;
    s.parameters = Parametri_eRacuna;
    s.write = Zapis_eRACUNI;
    s.attachments = BrowseEracPRIL;
    // The register record gets today's date, not the date of the invoice.
    s.registerMade = [](WindowContext& context, const EInvoiceRun& run) {
        return registerEInvoice(context.data(), run, platform::today(), context.window);
    };
    s.takeOut = [](WindowContext& context, const EInvoiceRun& run) {
        (void)takeOutEInvoice(context.data(), run.identity, context.window);
    };
    s.print = [](WindowContext& context, const EInvoiceRun& run, std::function<void(QString)> done) {
        // The step itself is set even when no print is installed, so canMake() does not notice the
        // lack. It shows up here as an error text, which printAttachment handles like any failed
        // PDF.
        if (!installedPrint()) {
            done(QStringLiteral("izpis računa ni na voljo"));
            return;
        }
        installedPrint()(context, run, std::move(done));
    };
    s.runProgram = runEInvoiceProgram;
    s.ownRegister = OwnEInvoiceWork::defaultRegisterFile();
    return s;
}

// A date that has no calendar form is marked with the year 0.
QString eInvoiceRegisterMark(std::int32_t number, platform::DayNumber date)
{
    const auto civil = platform::civilFromDay(date);
    return eInvoiceMark(number, civil ? civil->year : 0);
}

// Scans the whole working data in key order. With the identities 5, 7 and 9 in the file and own
// holding 7, it returns 5 and 9. A file that cannot be opened gives an empty list, the same as one
// without foreign e-invoices.
std::vector<ForeignEInvoice> foreignEInvoices(DataContext& context, const std::vector<std::uint32_t>& own)
{
    std::vector<ForeignEInvoice> out;
    FileAccess* headers = context.file(u"eRACUNI");
    if (!headers || headers->open(Report::Quiet) != Status::Ok)
        return out;
    // The scan reads through the context's shared eRACUNI buffer, so the record that was in it is
    // saved here and put back before the file is closed.
    const FileAccess::SavedBuffer buffer = headers->saveBuffer();
    if (headers->setToStart(u"ERACUNI:IDENTKLJUC") == Status::Ok)
        while (headers->next(Report::Quiet) == Status::Ok) {
            const auto identity = static_cast<std::uint32_t>(headers->record().integer(u"IDENTRACUN"));
            if (std::find(own.begin(), own.end(), identity) == own.end())
                out.push_back({identity, headers->record().text(u"STEVILKARACUNA").trimmed()});
        }
    headers->restoreBuffer(buffer);
    (void)headers->close(Report::Quiet);
    return out;
}

// --- the runner ------------------------------------------------------------------------------------

EInvoiceRunner::EInvoiceRunner(WindowContext& context, EInvoiceSteps steps)
    : ctx_(context), steps_(std::move(steps))
{
}

// Destroying life_, the one strong reference, expires the weak pointers in callbacks still
// pending. They then return at once, and the caller's done is not called.
EInvoiceRunner::~EInvoiceRunner() = default;

// The state is settled before done is called, because done may start the next e-invoice on this
// runner at once, or destroy it. Nothing of the runner may be touched after that call.
void EInvoiceRunner::stop(Outcome outcome)
{
    busy_ = false;
    if (auto done = std::move(done_)) {
        // A moved-from std::function has no specified value, so it is emptied explicitly. This
        // must come before the call: cleared afterwards, it would wipe the callback of a run
        // started inside done.
        done_ = nullptr;
        done(outcome);
    }
}

// The own register is asked by this resolved name, so the identities belong to one particular
// working file. The name is empty when the context has no eRACUNI.
QString EInvoiceRunner::workingFile()
{
    FileAccess* headers = ctx_.data().file(u"eRACUNI");
    return headers ? ctx_.data().environment().resolvedName(headers->def()) : QString();
}

std::vector<std::uint32_t> EInvoiceRunner::ownIdentities()
{
    return OwnEInvoiceWork(steps_.ownRegister).identities(workingFile());
}

// The register alone is not enough, since an identity in it may no longer be in the file. With 7
// and 8 registered, a file holding 5 and 8 gives true and a file holding only 5 gives false.
bool EInvoiceRunner::ownInWorkingData()
{
    const std::vector<std::uint32_t> own = ownIdentities();
    if (own.empty())
        return false;
    // Every e-invoice of the working data that is not foreign is this workstation's.
    std::vector<std::uint32_t> none;
    // An empty own list filters nothing out, so this call returns the entire working data.
    const std::vector<ForeignEInvoice> all = foreignEInvoices(ctx_.data(), none);
    return std::any_of(all.begin(), all.end(), [&own](const ForeignEInvoice& e) {
        return std::find(own.begin(), own.end(), e.identity) != own.end();
    });
}

void EInvoiceRunner::makeEInvoice(const InvoiceId& invoice, const platform::Decimal& total,
                                  std::function<void(Outcome)> done)
{
    // The refused caller is answered directly. Going through stop would clear busy_ and call the
    // done_ of the run still in progress.
    if (busy_) {
        if (done)
            done(Outcome::Stopped);
        return;
    }
    // From here each way out must go through stop or hand over to a step that gets there; a plain
    // return would leave the runner busy for good.
    busy_ = true;
    done_ = std::move(done);
    const shell::Globals& g = shell::globals();
    // Only blank settings are caught here. Whether the program can really be started is checked in
    // runProgram, just before the start.
    if (g.POTDOERACUNOV.isBlank() || g.IMENIKARHIVERACUNI.isBlank() || g.POTDOXMLRACUNOV.isBlank() ||
        g.IMEXMLEXE.isBlank()) {
        showRunnerMessage(ctx_, kWarning,
                          QStringLiteral(" Za izdelavo eRAČUN-ov nimate v nastavitvah programa določenih vseh potrebni "
                                         "parametrov !|| Datoteka ... Nastavitve programa ... zavihek eRAČUNI"),
                          MessageIcon::Warning);
        return stop();
    }

    DataContext& data = ctx_.data();
    Status status = Status::Ok;
    // Date, buyer, prepayment, interest and due date come from this fresh read and not from the
    // list's row; only the total is taken from the caller.
    const auto racun = shell::readAside(*data.file(u"RACUNI"), u"RACUNI:STEVILKAKLJUC",
                                        [&invoice](Record& r) { invoice.setInto(r); }, &status);
    if (!racun) {
        const platform::data::FileError& e = data.file(u"RACUNI")->lastError();
        showRunnerMessage(ctx_,
                          QStringLiteral("NAPAKA - BRANJE RACUNI - ") + QString::number(invoice.stevilkaDokumenta),
                          QStringLiteral(" Oznaka napake: ") + QString::number(e.code) + QStringLiteral(" - ") + e.text,
                          MessageIcon::Error);
        return stop();
    }
    const auto partnerCode = racun->integer(u"PARTNER");
    const auto buyer = shell::readAside(*data.file(u"SFPARTN"), u"SFPARTN:SIFRAKLJUC",
                                        [partnerCode](Record& r) { r.setInteger(u"SIFRA", partnerCode); });
    // A buyer missing from SFPARTN is treated like one without the mark: the user may still go on,
    // and the invoice's partner code then serves to find the account.
    if ((!buyer || buyer->integer(u"SIFRAKIS") != 1) &&
        !yes(ctx_, kWarning, QStringLiteral(" Kupec ne prejema računov v e-obliki. || Želite vseeno izdelati e-Račun ?"),
             MessageIcon::Question, {QStringLiteral("&DA"), QStringLiteral("&NE")}))
        return stop();

    EInvoiceRun run;
    run.invoice = invoice;
    run.registerMark = eInvoiceRegisterMark(invoice.stevilkaDokumenta, racun->day(u"DATUMDOKUMENTA"));
    // An invoice made before (the same number and year of any kind).
    if (FileAccess* made = data.file(u"eRACZAP"); made && made->open(Report::Quiet) == Status::Ok) {
        made->record().clear();
        made->record().setText(u"RACUN", run.registerMark);
        // The record read counts only if its RACUN equals the mark, so a neighbour in key order is
        // not taken for an earlier e-invoice. Only the date is kept, so that the register is
        // closed before the question waits for the user. If the register cannot be opened, the
        // question is left out.
        std::optional<platform::DayNumber> madeOn;
        if (made->setPosition(u"ERACZAP:RACUNKLJUC") == Status::Ok && made->next(Report::Quiet) == Status::Ok &&
            made->record().text(u"RACUN").trimmed() == run.registerMark.trimmed())
            madeOn = made->record().day(u"DATUMRACUNA");
        (void)made->close(Report::Quiet);
        if (madeOn &&
            !yes(ctx_, kWarning,
                 QStringLiteral(" Za ta račun je bil izdelan eRačun že ") +
                     Picture::parse(QStringLiteral("@d6.")).format(static_cast<long long>(*madeOn)) +
                     QStringLiteral(" .|| Ali ga želite izdelati ponovno ?"),
                 MessageIcon::Warning, kDANE))
            return stop();
    }

    // The buyer's account with the lowest code.
    const std::int64_t buyerCode = buyer ? buyer->integer(u"SIFRA") : partnerCode;
    // The cleared record with only the partner set places the scan before that partner's first
    // account. For buyer 120 without accounts the next record may belong to 121; the comparison
    // rejects it and account stays empty.
    std::optional<Record> account;
    if (FileAccess* accounts = data.file(u"SFPARRA"); accounts && accounts->open(Report::Quiet) == Status::Ok) {
        accounts->record().clear();
        accounts->record().setInteger(u"SIFRAPARTNERJA", buyerCode);
        if (accounts->setPosition(u"SFPARRA:SIFRAKLJUC") == Status::Ok && accounts->next(Report::Quiet) == Status::Ok &&
            accounts->record().integer(u"SIFRAPARTNERJA") == buyerCode)
            account = accounts->record();
        (void)accounts->close(Report::Quiet);
    }
    // Also reached when SFPARRA could not be opened.
    if (!account) {
        showRunnerMessage(ctx_, kWarning, QStringLiteral(" Pri kupcu nimate ažuriranega podatka o njegovem(ih) TRR !"),
                          MessageIcon::Warning);
        return stop();
    }
    const QString bank = account->text(u"NAZIVBANKE").trimmed();
    const QString bic = account->text(u"BIC").trimmed();
    if (bic.isEmpty()) {
        showRunnerMessage(ctx_, kWarning,
                          QStringLiteral(" Pri kupcu nimate ažuriranega podatka o BIC kodi banke za TRR pri ") + bank,
                          MessageIcon::Warning);
        return stop();
    }
    // Only trailing blanks are dropped. A leading or inner blank, or a prefix such as "SI56",
    // stays in the text and makes allDigits refuse the number.
    QString number = account->text(u"STEVILKARACUNA");
    while (number.endsWith(u' '))
        number.chop(1);
    if (!allDigits(number)) {
        showRunnerMessage(ctx_, kWarning, QStringLiteral(" Napačen TRR kupca pri ") + bank, MessageIcon::Warning);
        return stop();
    }
    // A nonzero SIFRAPU marks the account of a budget user, for which just this one BIC is
    // accepted, letter case included. With SIFRAPU 0 the BIC need only be present.
    if (account->integer(u"SIFRAPU") != 0 && bic != u"UJPLSI2DICL") {
        showRunnerMessage(ctx_, QStringLiteral(" OPOZORILO - ") + bic,
                          QStringLiteral(" Napačna BIC koda banke proračunskega uporabnika za TRR pri ") + bank,
                          MessageIcon::Warning);
        return stop();
    }

    run.enota = static_cast<std::uint16_t>(racun->integer(u"ENOTA"));
    run.invoiceDate = racun->day(u"DATUMDOKUMENTA");
    run.customer = static_cast<std::uint32_t>(partnerCode);
    run.total = total;
    run.prepayment = racun->decimal(u"PREDPLACILO");
    run.lateInterest = racun->decimal(u"ZAMUDNEOBRESTI");
    run.dueDate = racun->day(u"DATUMVALUTE");

    // The firm's account: the only one, or the series' one, or picked.
    int ownAccounts = 0;
    // Counting stops at two, which is enough to tell none, one and several apart. The first record
    // is loaded into run.account in case it turns out to be the only one.
    if (FileAccess* own = data.file(u"eTRR"); own && own->open(Report::Quiet) == Status::Ok) {
        if (own->setToStart(u"ETRR:IDENTKLJUC") == Status::Ok)
            while (ownAccounts < 2 && own->next(Report::Quiet) == Status::Ok) {
                if (++ownAccounts == 1)
                    run.account = {own->record().text(u"SWIFT").trimmed(), own->record().text(u"TRR").trimmed(),
                                   own->record().text(u"POSLOVNABANKA").trimmed()};
            }
        (void)own->close(Report::Quiet);
    }
    // This warning does not end the run: it goes on with the series' account or, lacking a
    // complete one, to the picker.
    if (ownAccounts == 0)
        showRunnerMessage(
            ctx_, kWarning,
            QStringLiteral(" Podatkov vašega(ih) TRR nimate ažuriranih. | To morate narediti v nastavitvah programa."),
            MessageIcon::Warning);
    // With two accounts in eTRR the first one, loaded above, is replaced by the series' account.
    // At the start of a series that is empty, so complete() fails and the picker opens. A sole
    // account with a missing field leads to the picker as well.
    if (ownAccounts != 1)
        run.account = account_;
    if (run.account.complete()) {
        account_ = run.account;
        return afterParameters(std::move(run));
    }
    if (!steps_.pickAccount) {
        account_ = {};
        return stop();
    }
    const std::weak_ptr<int> life = life_;
    // The run moves into the callback, since this function may have returned by the time the user
    // picks; mutable lets the callback move it on.
    steps_.pickAccount(ctx_, Request::Select, [this, life, run = std::move(run)](Response response) mutable {
        if (life.expired())
            return;
        // The pick is in this context's eTRR buffer; what other windows picked meanwhile is not.
        FileAccess* picked = ctx_.data().file(u"eTRR");
        // Forgetting the account here means the next e-invoice asks for it again when eTRR does
        // not hold exactly one.
        if (response != Response::Completed || !picked) {
            account_ = {};
            return stop();
        }
        const Record& chosen = picked->record();
        run.account = {platform::clipped(chosen.text(u"SWIFT")), platform::clipped(chosen.text(u"TRR")),
                       platform::clipped(chosen.text(u"POSLOVNABANKA"))};
        if (!run.account.complete()) {
            account_ = {};
            return stop();
        }
        account_ = run.account;
        afterParameters(std::move(run));
    });
}

// The parameters window, then the working data.
void EInvoiceRunner::afterParameters(EInvoiceRun run)
{
    if (!steps_.parameters || !steps_.write) {
        account_ = {};
        return stop();
    }
    // The writer must use the same register that ownIdentities reads. Under another one, the
    // e-invoices just written would be named as foreign before the program starts.
    run.ownWorkRegister = steps_.ownRegister;
    const std::weak_ptr<int> life = life_;
    steps_.parameters(ctx_, std::move(run), [this, life](EInvoiceRun confirmed) {
        if (life.expired())
            return;
        // Cancelling drops the series' account but leaves seriesOpen_ alone, because e-invoices
        // written earlier in the series are still in the working data.
        if (!confirmed.confirmed) {
            account_ = {};
            return stop();
        }
        // The delete box acts on the first e-invoice of a series only.
        if (seriesOpen_)
            confirmed.parameters.removePrevious = false;
        const std::weak_ptr<int> writing = life_;
        steps_.write(ctx_, std::move(confirmed), [this, writing](EInvoiceRun written) {
            if (writing.expired())
                return;
            afterWrite(std::move(written));
        });
    });
}

void EInvoiceRunner::afterWrite(EInvoiceRun run)
{
    // Unlike a cancelled window, a failed write keeps the account, so a repeat does not ask for it
    // again.
    if (run.identity == 0)  // the writer said why
        return stop();
    // From now on afterParameters switches removePrevious off, so a delete box ticked for the next
    // e-invoice cannot remove this one.
    seriesOpen_ = true;
    if (!yes(ctx_, QStringLiteral(" DODAJANJE PRILOG e-RAČUNU"),
             QStringLiteral(" Ali želite dodati še kakšno prilogo k izdelanemu eRAČUNU ?"), MessageIcon::Question,
             kDaNe) ||
        !steps_.attachments)
        return printAttachment(std::move(run));
    // The highest attachment number of the e-invoice so far.
    run.lastAttachment = 0;
    // Takes the highest number, not the count: attachments 1, 2 and 5 give 5, so a number that
    // follows it is still free. Without attachments, or when the file cannot be opened, it stays
    // 0.
    if (FileAccess* files = ctx_.data().file(u"eRACPRIL"); files && files->open(Report::Quiet) == Status::Ok) {
        files->record().clear();
        files->record().setInteger(u"IDENTRACUN", run.identity);
        if (files->setRange(u"ERACPRIL:IDENTKLJUC", 1) == Status::Ok)
            while (files->next(Report::Quiet) == Status::Ok)
                run.lastAttachment = std::max<std::int32_t>(run.lastAttachment,
                                                            static_cast<std::int32_t>(files->record().integer(u"ZAPSTEV")));
        (void)files->close(Report::Quiet);
    }
    const std::weak_ptr<int> life = life_;
    steps_.attachments(ctx_, std::move(run), [this, life](EInvoiceRun after) {
        if (life.expired())
            return;
        printAttachment(std::move(after));
    });
}

void EInvoiceRunner::printAttachment(EInvoiceRun run)
{
    const std::weak_ptr<int> life = life_;
    // The callback keeps its own copy of the run. The print step only gets a reference to this
    // function's run, which ends when the function returns, possibly before the print answers.
    auto printed = [this, life, run](QString error) mutable {
        if (life.expired())
            return;
        if (!error.isEmpty()) {
            if (steps_.takeOut)
                steps_.takeOut(ctx_, run);
            // Must follow takeOut. If the e-invoice removed was the only one of this workstation,
            // the series is closed and the delete box works again; if earlier ones remain, it
            // stays open.
            seriesOpen_ = ownInWorkingData();
            showRunnerMessage(ctx_, kWarning,
                              QStringLiteral(" PDF priloge e-RAČUNA ni bilo mogoče izdelati:|| ") + error +
                                  QStringLiteral("|| e-Račun ") + run.registerMark.trimmed() +
                                  QStringLiteral(" je bil odstranjen iz delovnih podatkov."),
                              MessageIcon::Warning);
            return stop();
        }
        afterPrint(std::move(run));
    };
    // A missing print step takes the same path as a failed print, so no e-invoice stays in the
    // working data without its PDF.
    if (!steps_.print)
        return printed(QStringLiteral("izpis računa ni na voljo"));
    steps_.print(ctx_, run, std::move(printed));
}

void EInvoiceRunner::afterPrint(EInvoiceRun run)
{
    if (steps_.registerMade)
        (void)steps_.registerMade(ctx_, run);  // a failure is reported there; the e-invoice stands
    // "Da" ends this run but keeps account_ and seriesOpen_, so the next makeEInvoice goes on with
    // the same account and bank.
    if (yes(ctx_, QStringLiteral(" IZDELAVA NOVEGA e-RAČUNA"),
            QStringLiteral(" Ali želite izdelati še kakšen eRAČUN ?|| za oddajo preko banke ") + run.account.bank,
            MessageIcon::Question, kDaNe))
        return stop(Outcome::Added);
    // The true lets this workstation's e-invoices be removed after a clean end of the program.
    runProgram(true);
}

void EInvoiceRunner::runProgramOnly(std::function<void(Outcome)> done)
{
    if (busy_) {
        if (done)
            done(Outcome::Stopped);
        return;
    }
    busy_ = true;
    done_ = std::move(done);
    // The settings checked in makeEInvoice are not checked on this path; the setup check in
    // runProgram decides whether the program can start.
    if (!yes(ctx_, kWarning,
             QStringLiteral(" Modul je namenjen izdelavi ovojnice in računa ali več računov v obliki XML za oddajo v "
                            "eBanko.| Pred tem morate imeti že izdelane delovne podatke eRAČUNOV.|| Uporabite le v "
                            "primeru, da niste zaključili izdelave e-RAČUNOV oz. ste| prekinili dodajanje PRILOG k "
                            "e-Računom."),
             MessageIcon::Question, kDANE))
        return stop();
    runProgram(false);
}

void EInvoiceRunner::runProgram(bool remove)
{
    const std::vector<ForeignEInvoice> foreign = foreignEInvoices(ctx_.data(), ownIdentities());
    // A refusal leaves the working data, the account and the series as they are, so the program
    // can be run later with "XML".
    if (!foreign.empty()) {
        QStringList numbers;
        for (const ForeignEInvoice& f : foreign)
            numbers << f.number;
        if (!yes(ctx_, kWarning,
                 QStringLiteral(" V delovnih podatkih e-RAČUNOV so tudi e-računi drugih delovnih mest: ") +
                     numbers.join(QStringLiteral(", ")) +
                     QStringLiteral(".|| Program bo izdelal XML dokumente tudi zanje.|| Želite vseeno zagnati program ?"),
                 MessageIcon::Question, kDaNe))
            return stop();
    }
    // The setup is read right before the start, so a setting changed during the series already
    // counts.
    const EInvoiceProgramSetup setup = EInvoiceProgramSetup::current();
    if (const QString problem = eInvoiceProgramSetupProblem(setup); !problem.isEmpty()) {
        showRunnerMessage(ctx_, kWarning, problem, MessageIcon::Warning);
        return stop(Outcome::ProgramFailed);
    }
    if (!steps_.runProgram)
        return stop(Outcome::ProgramFailed);
    const std::weak_ptr<int> life = life_;
    steps_.runProgram(ctx_, setup, [this, life, remove](const platform::ProcessResult& result) {
        if (life.expired())
            return;
        // The account is forgotten however the program ended, so with several accounts the next
        // e-invoice starts from the picker.
        account_ = {};
        // Returning here leaves seriesOpen_ as it was. After a failed series it stays true, which
        // keeps the delete box from clearing data that still wait for "XML".
        if (const QString problem = eInvoiceProgramRunProblem(result); !problem.isEmpty()) {
            showRunnerMessage(ctx_, QStringLiteral(" IZDELAVA XML e-RAČUNOV"), problem, MessageIcon::Warning);
            return stop(Outcome::ProgramFailed);
        }
        if (!remove)
            return stop(Outcome::Done);
        OwnEInvoiceWork(steps_.ownRegister).removeOwn(ctx_.data(), ctx_.window);
        // Worked out from the file instead of simply set to false: if any of this workstation's
        // e-invoices is still there, the series stays open.
        seriesOpen_ = ownInWorkingData();
        stop(Outcome::Done);
    });
}

}  // namespace invoices
