/*
 * Keeps the attachments of e-invoices: a list of them, a form to add, change or delete one, and
 * the counter that numbers them. BrowseEracPRIL builds an EInvoiceAttachments from the run, sets
 * the counter with opened() before the list is shown, and hands the updated run to the caller when
 * the list ends. The list sends its requests through callForm, which turns away changes and
 * deletions the rules forbid and opens the form for the rest. The form calls back into chooseFile,
 * beforeWrite and writing, and these share the file's record buffer and run_.lastAttachment with
 * the list.
 */
#include "invoices/einvoiceattachments.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>

#include "invoices/einvoicework.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "platform/ui/listview.h"

namespace invoices {

using platform::MessageIcon;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;
using namespace platform::ui;

namespace {

// Form fields are addressed with the ERACPRIL: prefix; the record's own columns are read and set
// without it, as in IMEPRILOGE.
const QString kName = QStringLiteral("ERACPRIL:IMEPRILOGE");
const QString kFolder = QStringLiteral("ERACPRIL:POTDOPRILOGE");
const QString kFormat = QStringLiteral("ERACPRIL:FORMATPRILOGE");
const QString kNumber = QStringLiteral("ERACPRIL:ZAPSTEV");
const QString kDescription = QStringLiteral("ERACPRIL:OPISPRILOGE");

void notice(QWidget* parent, const QString& title, const QString& text)
{
    platform::showMessage(title, text, MessageIcon::Warning, {}, 1, parent);
}

const QString kNameWarning =
    QStringLiteral(" Ime priloge vsebuje nedovoljene znake ali presledke ! || Če jo želite uporabiti kot prilogo k "
                   "eRAČUNU, jo morate najprej preimenovati.");

}  // namespace

// Passes a name made up only of A-Z, a-z, digits, underscore, hyphen and dot. Each UTF-16 unit is
// compared with plain ASCII ranges, so "racun_01.pdf" passes while "račun 1.pdf" fails at the č
// and would fail at the space as well. Only the file name is tested, not its folder.
bool isAcceptedAttachmentName(const QString& name)
{
    // all_of is true for an empty range, so without this test an empty name would be accepted.
    if (name.isEmpty())
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_' ||
               u == u'-' || u == u'.';
    });
}

QString attachmentFormat(const QString& fileName)
{
    // After the last dot: after the first, "scan.final.pdf" would be a "FIN" file.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // At most three characters are kept: "scan.final.pdf" has its last dot at 10 and gives "PDF",
    // "photo.jpeg" gives "JPE". A name without a dot, or ending in one, gives an empty format.
    return dot < 0 ? QString() : fileName.mid(dot + 1, 3).toUpper();
}

// Finds the largest ZAPSTEV among one e-invoice's attachments by reading all of them, so it relies
// on no order of the numbers. Numbers 1, 2 and 5 give 5: gaps are not reported. No attachments, or
// a range that cannot be set, give 0. The file must already be open.
std::int32_t highestAttachment(FileAccess& attachments, std::uint32_t identity)
{
    // Callers hold a half-filled record in this same buffer (the form being primed or written), so
    // both the buffer and the reading position are kept here and put back at the end.
    const FileAccess::SavedBuffer buffer = attachments.saveBuffer();
    const FileAccess::SavedPosition position = attachments.savePosition();
    std::int32_t highest = 0;
    Record& r = attachments.record();
    r.clear();
    // The range is limited by the identity standing in the record, so it has to be set after the
    // clear and before setRange.
    r.setInteger(u"IDENTRACUN", identity);
    if (attachments.setRange(u"ERACPRIL:IDENTKLJUC", 1) == Status::Ok) {
        while (attachments.next(Report::Quiet) == Status::Ok)
            highest = std::max<std::int32_t>(highest, std::int32_t(r.integer(u"ZAPSTEV")));
    }
    // The buffer goes back last, so that the caller's values stand whatever restoring the position
    // did to the record.
    attachments.restorePosition(position);
    attachments.restoreBuffer(buffer);
    return highest;
}

// --- the list and its form --------------------------------------------------------------

EInvoiceAttachments::EInvoiceAttachments(EInvoiceRun run, std::vector<std::uint32_t> own)
    : run_(std::move(run)), own_(std::move(own))
{
    // The run's own e-invoice counts as own even when the given identities lack it. Identity 0
    // means the run has no e-invoice and is not added.
    if (run_.identity != 0 && !isOwn(run_.identity))
        own_.push_back(run_.identity);
    // Comes last because the list's heading is built from run_, which must already be in place.
    declare();
}

// The identities are looked up under the resolved name of the eRACUNI file, so only those
// registered for the data in use are returned. A run that names no register uses the default one.
std::vector<std::uint32_t> EInvoiceAttachments::ownIdentities(DataContext& context, const EInvoiceRun& run)
{
    const QString register_ =
        run.ownWorkRegister.isEmpty() ? OwnEInvoiceWork::defaultRegisterFile() : run.ownWorkRegister;
    return OwnEInvoiceWork(register_).identities(context.environment().resolvedName(*context.dictionary().find(u"eRACUNI")));
}

bool EInvoiceAttachments::isOwn(std::uint32_t identity) const
{
    return std::find(own_.begin(), own_.end(), identity) != own_.end();
}

// Starts the counter from what is stored, replacing the value the run came with; a run without an
// e-invoice starts at 0. It must run while the file is open and before the first attachment is
// added.
void EInvoiceAttachments::opened(FileAccess& attachments)
{
    run_.lastAttachment = run_.identity == 0 ? 0 : highestAttachment(attachments, run_.identity);
}

// Fills both declarations once, from the constructor. Their callbacks capture this, so the object
// has to stay at its address and outlive the list and the form opened from it.
void EInvoiceAttachments::declare()
{
    ListDeclaration& d = list_;
    d.procedure = kAttachmentList;
    d.title = QStringLiteral(" PREGLED PRILOG eRAČUNOV");
    d.heading = QStringLiteral("POSLOVNABANKA:  ") + platform::clipped(run_.account.bank);
    d.file = QStringLiteral("eRACPRIL");
    ListSortOrder order;
    order.caption = QStringLiteral(" PO ID RAČUNA ");
    order.key = QStringLiteral("ERACPRIL:IDENTKLJUC");
    order.locator = LocatorKind::Incremental;
    d.sortOrders = {order};
    d.columns = {
        column("ID RAČUN", "ERACPRIL:IDENTRACUN", "@n_6", 8).aligned(Qt::AlignRight),
        column("ST PRILOGE", "ERACPRIL:ZAPSTEV", "@n6", 8).aligned(Qt::AlignRight),
        column("IME PRILOGE", "ERACPRIL:IMEPRILOGE", "@s100", 30),
        column("IMENIK S PRILOGO", "ERACPRIL:POTDOPRILOGE", "@s150", 30),
        column("FORMAT", "ERACPRIL:FORMATPRILOGE", "@s10", 6),
        column("OPIS PRILOGE", "ERACPRIL:OPISPRILOGE", "@s250", 40),
    };
    d.buttons.select = QStringLiteral("&IZBERI");
    d.buttons.insert = QStringLiteral("&DODAJ");
    d.buttons.change = QStringLiteral("&SPREMENI");
    d.buttons.remove = QStringLiteral("&BRIŠI");
    d.buttons.close = QStringLiteral("KONČAJ DODAJANJE PRILOG");
    // Another workstation's e-invoice is not this run's to change: its series is still
    // being made there, and its attachments go with its XML when that station ends it.
    d.buttons.changeAllowed = [this](const Record& r) { return isOwn(std::uint32_t(r.integer(u"IDENTRACUN"))); };
    d.buttons.deleteAllowed = d.buttons.changeAllowed;
    // A new attachment takes its IDENTRACUN from the run, so with identity 0 there is no e-invoice
    // it could belong to.
    d.buttons.insertAllowed = [this](const ListController&) { return run_.identity != 0; };
    // The new record is filled by the form's prime callback instead, which sets the identity and
    // the proposed number.
    d.primesInsert = false;
    d.form = [this](WindowContext& context, Request request, Continuation done) {
        callForm(context, request, std::move(done));
    };

    FormDeclaration& f = form_;
    f.procedure = kAttachmentForm;
    f.file = QStringLiteral("eRACPRIL");
    f.tab = QStringLiteral(" PRILOGA ");
    f.modePlace = ModePlace::Title;
    f.modes.view = QStringLiteral("View Record");
    f.modes.insert = QStringLiteral("Adding a eRACPRIL Record");
    f.modes.change = QStringLiteral("Changing a eRACPRIL Record");
    f.modes.remove = QStringLiteral("Deleting a eRACPRIL Record");
    f.okCaption = QStringLiteral("POTRDI");
    f.cancelCaption = QStringLiteral("PREKLIČI");
    f.opensForDelete = true;
    f.fields = {
        entryField("ERACPRIL:IDENTRACUN", "ID RAČUNA :", "@n6")
            .withTip("Identifikacijska oznaka računa za povezavo s postavkami")
            .asReadOnly()
            .skippedByTab(),
        // Taken when the attachment is added: the e-invoice's highest + 1.
        entryField("ERACPRIL:ZAPSTEV", "ŠTEVILKA PRILOGE izbranega računa :", "@n6")
            .withTip("Zaporedna številka priloge")
            .asRequired("Zap Stev")
            .asReadOnly()
            .skippedByTab(),
        entryField("ERACPRIL:IMEPRILOGE", "PRILOGA :", "@s100")
            .withTip("Naziv datoteke - ime posamezne priloge")
            .asRequired("Ime priloge")
            .withButton(
                "...", [this](FormController& form, int index) { chooseFile(form, index); },
                "Izberi prilogo iz ustreznega imenika"),
        entryField("ERACPRIL:POTDOPRILOGE", "POT DO PRILOGE :", "@s150")
            .withTip("Pot oziroma mesto, kjer se nahaja priloga"),
        entryField("ERACPRIL:FORMATPRILOGE", "FORMAT:", "@s10").withTip("XML, PDF, TXT"),
        textField("LOC:OPOMBA", "")
            .asReadOnly()
            .skippedByTab(),
        entryField("ERACPRIL:OPISPRILOGE", "OPIS PRILOGE :", "@s250").withTip("Poljubno - neobvezno"),
    };
    // Fields count from 0: the identity and the number are read-only and skipped by Tab, so entry
    // starts at the attachment's name, index 2.
    f.firstField = 2;
    f.opening = [](FormController& form) {
        form.setValue(form.fieldIndex(u"LOC:OPOMBA"),
                      Value{QStringLiteral("OPOMBA: ime priloge NE sme vsebovati znakov ČŠĆŽĐ, PRESLEDKOV in ostalih\n"
                                           " 'nevsakdanjih znakov', sicer e-Računa ne boste mogli uvoziti v eBanko !")});
    };
    // The name and the folder come from the chosen file: the focus goes on from the name
    // to the chooser's button (Enter opens it), from the folder to the description.
    f.fieldSelected = [](FormController& form, int index) {
        if (index == form.fieldIndex(kName))
            form.focusFieldButton(index);
        else if (index == form.fieldIndex(kFolder))
            form.setFocus(form.fieldIndex(kDescription));
    };
    f.prime = [this](FormController& form) {
        Record& r = form.file().record();
        r.clear();
        r.setInteger(u"IDENTRACUN", run_.identity);
        // Only a proposal to show in the form; writing() works the number out again when the
        // attachment is stored.
        r.setInteger(u"ZAPSTEV", nextNumber(form.file()));
    };
    f.beforeWrite = [this](FormController& form) { return beforeWrite(form); };
    f.writing = [this](FormController& form, FormWrite what, const std::function<bool()>& write) {
        return writing(form, what, write);
    };
}

// Stands between the list and the form. A change or deletion must pass three tests in turn: the
// e-invoice is one of this run's own, the number is above 2, and the user answers the warning with
// Da. Each refusal still calls done with Cancelled, so the caller always learns that the request
// has ended. Other requests go straight to the form.
void EInvoiceAttachments::callForm(WindowContext& context, Request request, Continuation done)
{
    if (request == Request::Change || request == Request::Delete) {
        // The tests read the record buffer, so it must hold the attachment the request is meant
        // for.
        const Record& r = context.data().file(u"eRACPRIL")->record();
        // The same test as the buttons' changeAllowed, made here too so that it holds however the
        // request arrives. This refusal shows no message.
        if (!isOwn(std::uint32_t(r.integer(u"IDENTRACUN")))) {
            if (done)
                done(Response::Cancelled);
            return;
        }
        // Numbers 1 and 2 are treated as the invoice itself and its PDF, which the message says
        // may not be touched; 3 is the first number that can be changed or deleted.
        if (r.integer(u"ZAPSTEV") <= 2) {
            platform::showMessage(
                QStringLiteral(" OBVESTILO"),
                (request == Request::Change ? QStringLiteral(" Spreminjanje") : QStringLiteral(" Brisanje")) +
                    QStringLiteral(" priloge RAČUN ali PDF priloga ni dovoljeno.|| Samo ročno dodane priloge lahko "
                                   "brišete ali spreminjate."),
                MessageIcon::Information, {}, 1, context.window);
            if (done)
                done(Response::Cancelled);
            return;
        }
        // Only answer 1, Da, goes on; any other result cancels.
        if (platform::showMessage(QStringLiteral(" POMEMBNO OPOZORILO"),
                                  QStringLiteral(" Spreminjanje ali brisanje v postopku izdelave eRAČUNOV izdelanih "
                                                 "zapisov | lahko pomeni kritično napako pri uvozu računov v "
                                                 "elektronsko banko.|| Želite vseeno nadaljevati ?"),
                                  MessageIcon::Warning, {QStringLiteral("Da"), QStringLiteral("Ne")}, 2,
                                  context.window) != 1) {
            if (done)
                done(Response::Cancelled);
            return;
        }
    }
    if (request != Request::Change && request != Request::Delete) {
        openForm(form_, context, request, std::move(done));
        return;
    }
    // A confirmed change or deletion moves the counter on as well (an added attachment
    // set it to its number when written).
    openForm(form_, context, request, [this, done = std::move(done)](Response response) {
        // With the counter at 4, deleting attachment 4 moves it to 5, and the next one added gets
        // max(5, 3) + 1 = 6, so the deleted number is not given out again in this run. A cancelled
        // form leaves the counter alone.
        if (response == Response::Completed)
            ++run_.lastAttachment;
        if (done)
            done(response);
    });
}

// Fills name, format and folder from one chosen file, then moves the focus by whether the name is
// acceptable. An unacceptable name stays in its field after the warning; beforeWrite is what keeps
// it from being stored.
void EInvoiceAttachments::chooseFile(FormController& form, int index)
{
    QWidget* parent = form.context().window;
    // The working directory belongs to the whole process, so it is remembered and set back in case
    // the file dialog moves it; relative paths elsewhere depend on it.
    const QString current = QDir::currentPath();
    const auto chosen = platform::MessageService::current().chooseFile(
        {.title = QStringLiteral(" Izberite prilogo, ki jo želite dodati izdelanemu eRAČUNU ..."),
         .folder = {},
         .fileName = {},
         .filter = QStringLiteral("PDF datoteke (*.PDF *.pdf);;Vse datoteke (*.*)"),
         .save = false,
         .parent = parent});
    QDir::setCurrent(current);
    if (chosen) {
        const QFileInfo file(*chosen);
        const QString name = file.fileName();
        QString folder = file.absolutePath();
        // A root folder such as "C:/" already ends in a slash, any other does not; the test avoids
        // a doubled separator.
        if (!folder.endsWith(u'/'))
            folder += u'/';
        if (name.size() > kAttachmentNameLength || folder.size() > kAttachmentFolderLength) {
            // Cut, it would name another file.
            notice(parent, QStringLiteral(" OPOZORILO"),
                   (name.size() > kAttachmentNameLength
                        ? QStringLiteral(" Ime priloge je daljše od %1 znakov !").arg(kAttachmentNameLength)
                        : QStringLiteral(" Pot do priloge je daljša od %1 znakov !").arg(kAttachmentFolderLength)) +
                       QStringLiteral("|| ") + *chosen +
                       QStringLiteral("|| Prilogo premaknite ali preimenujte in jo izberite ponovno."));
            // Leaves before any field is set, so the earlier name, format and folder stay together
            // as they were.
            return;
        }
        form.setValue(index, Value{name});
        form.setValue(form.fieldIndex(kFormat), Value{attachmentFormat(name)});
        form.setValue(form.fieldIndex(kFolder), Value{folder});
    }
    // Whether chosen or not, the name in the field is checked.
    const QString name = platform::clipped(form.file().record().text(u"IMEPRILOGE"));
    if (!name.isEmpty() && !isAcceptedAttachmentName(name)) {
        notice(parent, QStringLiteral(" OPOZORILO"), kNameWarning);
        form.focusCancel();
    } else {
        form.setFocus(form.fieldIndex(kDescription));
    }
}

// The last check before the form writes, needed because the name and folder can also be typed
// without the chooser. An empty name is refused like one with forbidden characters. Returning
// false stops the write and puts the focus on the field to correct.
bool EInvoiceAttachments::beforeWrite(FormController& form)
{
    Record& r = form.file().record();
    const QString name = platform::clipped(r.text(u"IMEPRILOGE"));
    if (!isAcceptedAttachmentName(name)) {
        notice(form.context().window, QStringLiteral(" OPOZORILO"),
               QStringLiteral(" Ime priloge vsebuje nedovoljene znake ali presledke ! || e-Računa s tako prilogo "
                              "eBanka ne bo sprejela: ime sme vsebovati le črke A-Z in a-z, številke ter znake _ - "
                              "in piko. || Prilogo preimenujte in jo izberite ponovno."));
        form.setFocus(form.fieldIndex(kName));
        return false;
    }
    // A folder is named with its separator, so that the folder and name join as they stand.
    QString folder = platform::clipped(r.text(u"POTDOPRILOGE"));
    // An empty folder is left empty, since a lone separator would point to the root. Either kind
    // of slash at the end is accepted as it stands.
    if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\')) {
        // A folder already at the limit is refused as well, because the added separator would make
        // it one character too long.
        if (folder.size() >= kAttachmentFolderLength) {
            notice(form.context().window, QStringLiteral(" OPOZORILO"),
                   QStringLiteral(" Pot do priloge je daljša od %1 znakov !").arg(kAttachmentFolderLength));
            form.focusRefused(form.fieldIndex(kFolder));
            return false;
        }
        form.setValue(form.fieldIndex(kFolder), Value{folder + u'/'});
    }
    return true;
}

// Takes the larger of the counter and the highest stored number, plus 1. Counter 3 with 5 stored
// gives 6; counter 5 with 3 stored also gives 6.
std::int32_t EInvoiceAttachments::nextNumber(FileAccess& attachments) const
{
    // The counter, unless the e-invoice holds a higher number meanwhile (a number
    // already taken would fail the add).
    return std::max(run_.lastAttachment, highestAttachment(attachments, run_.identity)) + 1;
}

// Wraps the form's write. Changes and deletions pass straight through; an insert is renumbered and
// written within one transaction. If the form proposed 3 and a number 3 was stored meanwhile, the
// new attachment is written as 4.
bool EInvoiceAttachments::writing(FormController& form, FormWrite what, const std::function<bool()>& write)
{
    if (what != FormWrite::Insert)
        return write();
    // The number is taken in the transaction that adds the attachment.
    DataContext::Transaction transaction(form.context().data());
    if (!transaction.ok())
        return write();  // the layer reports why it cannot write
    FileAccess& attachments = form.file();
    const std::int32_t number = nextNumber(attachments);
    // Set again just before the write, replacing whatever identity and number the record has
    // carried since the form was primed.
    attachments.record().setInteger(u"IDENTRACUN", run_.identity);
    attachments.record().setInteger(u"ZAPSTEV", number);
    if (!write() || !transaction.commit())
        return false;
    // Moved on only after the commit, so a failed add leaves the counter as it was and the number
    // can be tried again.
    run_.lastAttachment = number;
    return true;
}

// --- the window procedure ---------------------------------------------------------------

void BrowseEracPRIL(WindowContext& context, EInvoiceRun run, std::function<void(EInvoiceRun)> done)
{
    // The run is copied, not moved, because both arguments read it and their order of evaluation
    // is not fixed.
    auto attachments =
        std::make_shared<EInvoiceAttachments>(run, EInvoiceAttachments::ownIdentities(context.data(), run));
    FileAccess& file = *context.data().file(u"eRACPRIL");
    // Opened only to read the starting counter. When that fails, the list is still started and the
    // counter stays as the run brought it.
    if (file.open(Report::Quiet) == Status::Ok) {
        attachments->opened(file);
        (void)file.close(Report::Quiet);  // read only
    }
    context.zahtevaOkna = Request::None;
    // The closing callback holds the shared pointer, which keeps the object alive for the list's
    // callbacks while the list is open. The run is read only at the end, so done receives the
    // final counter whatever the response was.
    openList(attachments->list(), context, Request::None, [attachments, done = std::move(done)](Response) {
        if (done)
            done(attachments->run());
    });
}

}  // namespace invoices
