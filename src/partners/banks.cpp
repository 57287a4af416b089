/*
 * Declares the lists and forms in which the firm's banks and its own bank accounts are browsed,
 * picked and edited. The main declarations are statics built on first use and handed to openList,
 * openForm or openListChild, and the helpers in the unnamed namespace are the callbacks they name.
 * The account form and the bank picker meet in the context's SFBANKE record buffer: the picker
 * leaves its choice there, pickBank copies the code into the account, and readBankOf then loads
 * the matching bank so that its name shows. In the account form, code 0 stands for no bank.
 */
#include "partners/banks.h"

#include "partners/banksissuer.h"

#include <QDir>

#include "platform/core/text.h"
#include "platform/data/filemessages.h"
#include "platform/services/messages.h"
#include "platform/ui/listview.h"
#include "shell/globals.h"
#include "shell/procedures.h"

namespace partners {

using namespace platform::ui;
using platform::data::Status;
using platform::data::Value;

namespace {

// The highlighted rows of the bank lists: a medium blue.
const RowBands kBankRows{QColor(Qt::white), QColor(0x61, 0x79, 0xEB)};

// Equals the @s64 pictures of the two file-name fields in updateSFBANKEForm, so the limit and the
// pictures have to change together.
constexpr int kFileNameLength = 64;

// The name of a row's related record (a bank, a partner), read by its code through
// the context's buffer of that file, which is left as it was.
Value relatedName(platform::data::DataContext& context, QStringView label, QStringView key, QStringView codeField,
                  const Value& code, QStringView nameField)
{
    // A missing file or a failed open gives an empty name instead of a message, since this runs
    // while list rows are being filled.
    platform::data::FileAccess* file = context.file(label);
    if (!file || file->open(platform::data::Report::Quiet) != Status::Ok)
        return Value(QString());
    // Saved after the open and restored before the close, so that both steps happen while the file
    // is open.
    const auto saved = file->saveBuffer();
    // Cleared first, so that no field of the previous record is left beside the key value.
    file->record().clear();
    file->record().set(codeField, code);
    const bool found = file->fetch(key, platform::data::Report::Quiet) == Status::Ok;
    // Taken into a string of its own before restoreBuffer puts the old record back. A code that
    // has no record gives an empty name.
    const QString name = found ? file->record().text(nameField) : QString();
    file->restoreBuffer(saved);
    (void)file->close(platform::data::Report::Quiet);
    return Value(name);
}

// A file button of the bank form: the chosen file's full name into the field; a
// cancelled dialog empties it. A name the field cannot hold whole is refused rather
// than cut into a name of another file.
std::function<void(FormController&, int)> chooseBankFile(const char* title)
{
    // The title is copied into the closure as a QString, because the returned function lives on in
    // the static form declaration. The field is known only by the index passed in, so the same
    // function serves the input and the output file.
    return [title = QString::fromUtf8(title)](FormController& form, int index) {
        // A file dialog can change the working directory of the process, so it is noted here and
        // put back before any of the returns below. Otherwise relative paths used later would
        // resolve in the folder last browsed.
        const QString current = QDir::currentPath();
        const auto chosen = platform::MessageService::current().chooseFile(
            {.title = title,
             .folder = {},
             .fileName = QStringLiteral("*.*"),
             .filter = QStringLiteral("Vse datoteke (*.*)"),
             .save = false,
             .parent = form.context().window});
        QDir::setCurrent(current);
        if (!chosen) {
            form.setValue(index, QString());
            form.accept(index);
            return;
        }
        // Converted before the length test, so that the text measured is the text stored.
        const QString name = QDir::toNativeSeparators(*chosen);
        // A name of 64 characters is taken and one of 65 is refused. The field then keeps the
        // value it had, unlike after a cancelled dialog.
        if (name.size() > kFileNameLength) {
            platform::showMessage(title,
                                  QStringLiteral("Ime datoteke je daljše od %1 znakov:|%2").arg(kFileNameLength).arg(name),
                                  platform::MessageIcon::Exclamation, {}, 1, form.context().window);
            return;
        }
        form.setValue(index, name);
        form.accept(index);
    };
}

// The bank of the account's code into the SFBANKE buffer (cleared when there is none),
// so that its name shows beside the code. True when the bank exists.
bool readBankOf(FormController& form)
{
    platform::data::FileAccess* banks = form.file(u"SFBANKE");
    if (!banks)
        return false;
    // The code is read from the form's main record, so a new code has to be stored there before
    // this is called.
    const std::int64_t code = form.file().record().integer(u"SIFRABANKE");
    // Cleared before the test for 0, so that an account without a bank shows an empty name and not
    // that of the bank read before.
    banks->record().clear();
    if (code == 0)
        return false;
    banks->record().setInteger(u"SIFRABANKE", code);
    if (banks->fetch(u"SFBANKE:SIFRAKLJUC", platform::data::Report::Quiet) == Status::Ok)
        return true;
    // After a failed fetch the buffer could still hold the searched code, so it is emptied again.
    banks->record().clear();
    return false;
}

// The bank picker from the account form: its pick becomes the account's bank.
void pickBank(FormController& form, int codeField, bool focusBackOnCancel)
{
    platform::data::FileAccess* banks = form.file(u"SFBANKE");
    if (!banks)
        return;
    // Hands the account's present code to the picker through the shared buffer, as the header asks
    // of a caller.
    banks->record().setInteger(u"SIFRABANKE", form.file().record().integer(u"SIFRABANKE"));
    // The picker answers through the continuation, possibly after this form has gone. The weak
    // pointer lets the continuation notice that and leave without touching the form.
    auto alive = form.weak_from_this();
    BrowseSFBANKE(form.context(), Request::Select, [alive, codeField, focusBackOnCancel](Response r) {
        auto f = alive.lock();
        if (!f || !f->isOpen())
            return;
        platform::data::FileAccess* picked = f->file(u"SFBANKE");
        // The picked code is copied out before readBankOf runs, because that call clears this same
        // buffer. For a pick of bank 7, the 7 goes into the field first and readBankOf then looks
        // it up again.
        if (r == Response::Completed && picked)
            f->setValue(codeField, Value(picked->record().integer(u"SIFRABANKE")));
        // Needed after a cancel too: browsing may have left another bank in the shared buffer, and
        // its name would then stand beside the account's unchanged code.
        readBankOf(*f);
        // The field check passes true, since the code it refused has to be corrected. The button
        // passes false and leaves the focus alone.
        if (r != Response::Completed && focusBackOnCancel)
            f->setFocus(codeField);
        f->redisplay();  // the code with the bank's name
    });
}

// "Interna šifra banke" accepted: a code that names no bank opens the picker and is
// not taken meanwhile; 0 is no bank (the required-field check speaks for it).
bool checkBankCode(FormController& form)
{
    const int index = form.fieldIndex(u"APPINRA:SIFRABANKE");
    // With code 0 the result of readBankOf is dropped; the call is made because it empties the
    // buffer, and with it the name beside the field.
    if (form.file().record().integer(u"SIFRABANKE") == 0) {
        readBankOf(form);
        return true;
    }
    if (readBankOf(form))
        return true;
    // False goes back without waiting for the choice, and the picker's continuation stores the
    // code. If 12 is typed and no bank has it, picking bank 7 replaces the 12, while cancelling
    // leaves 12 in the field with an empty name and the focus on it.
    pickBank(form, index, true);
    return false;
}

// A bank that an own account names keeps its code: deleted, its code would go to the
// next new bank, and invoices would print that bank's BIC beside the account.
bool bankNotInUse(FormController& form)
{
    // If the accounts cannot be opened, it is unknown whether one of them names the bank, so the
    // deletion is refused.
    platform::data::FileAccess* accounts = form.file(u"APPINRA");
    if (!accounts || accounts->open() != Status::Ok)
        return false;
    // The search overwrites the accounts' record buffer, so its content is kept and put back
    // before the close.
    const auto saved = accounts->saveBuffer();
    accounts->record().clear();
    accounts->record().setInteger(u"SIFRABANKE", form.file().record().integer(u"SIFRABANKE"));
    // One account with this code is enough to refuse, so the search stops at the first.
    const Status found = accounts->fetchFirstWith(u"SIFRABANKE", platform::data::Report::Quiet);
    const QString name = accounts->name();
    accounts->restoreBuffer(saved);
    (void)accounts->close();
    // Only NotFound lets the deletion go on. Any other status, a read error included, is treated
    // as if the bank were in use.
    if (found == Status::NotFound)
        return true;
    platform::data::showFileMessage(platform::data::FileMessage::RestrictDelete, {name, {}, {}, {}});
    return false;
}

}  // namespace

const ListDeclaration& browseSFBANKEList()
{
    // Built once, on the first call, and kept until the program ends. Whatever may change between
    // two openings therefore has to be given as a function and not as a fixed value.
    static const ListDeclaration list = [] {
        ListDeclaration d;
        d.procedure = QStringLiteral("BrowseSFBANKE");
        d.title = QStringLiteral(" ŠIFRANT POSLOVNIH BANK");
        d.file = QStringLiteral("SFBANKE");
        d.sortsColumnsByValue = true;
        // The bank's BIC is kept in SFBANKE:TELEFON, whatever that name suggests. The bank form
        // and its partner tab read it from the same field.
        d.columns = {
            column("Šifra", "SFBANKE:SIFRABANKE", "@n3", 5).aligned(Qt::AlignRight).sortedBy("SFBANKE:SIFRAKLJUC"),
            column("Naziv banke", "SFBANKE:POSLOVNABANKANAZIV", "@s40", 40).sortedBy("SFBANKE:NAZIVKLJUC"),
            column("SWIFT-BIC", "SFBANKE:TELEFON", "@s30", 15),
            column("Oznaka", "SFBANKE:OZNAKABANKE", "@s10", 10),
            column("Naslov banke", "SFBANKE:NASLOVBANKE", "@s40", 30),
            column("Pošta", "SFBANKE:POSTA", "@s30", 20),
            column("E-pošta", "SFBANKE:EMAIL", "@s40", 20),
            column("Kontaktna oseba", "SFBANKE:KONTAKTNAOSEBA", "@s20", 20),
        };
        d.rowBands = kBankRows;
        // Names the function and not the form's declaration, so the form is not built until it is
        // first opened.
        d.form = UpdateSFBANKE;
        d.keepsPosition = false;
        return d;
    }();
    return list;
}

namespace {

// The BIC comes as a function, so that one declaration can either follow the record of an open
// form or stay with a fixed code.
ListDeclaration partnerAccountsAt(ValueSource bic)
{
    // Each partner with every account of it at the bank's BIC: the accounts follow their
    // partners, so that the partners' keys order them (the name's, on a click on
    // "Poslovni partner").
    ListDeclaration d;
    d.procedure = QStringLiteral("UpdateSFBANKE");
    d.title = QStringLiteral(" P&OSLOVNI PARTNERJI PRI BANKI ");
    d.file = QStringLiteral("SFPARTN");
    // Ties the accounts to SFPARTN:SIFRA. A partner with two accounts at this BIC gives two rows,
    // and the partner's name repeats in both.
    d.join =
        ListJoin{QStringLiteral("SFPARRA"), QStringLiteral("SFPARRA:SIFRAKLJUC"), {QStringLiteral("SFPARTN:SIFRA")}};
    // The closure takes over the BIC function and calls it each time the conditions are asked for,
    // so a changed BIC counts from the next such call.
    d.conditions = [bic = std::move(bic)] {
        return std::vector<ListCondition>{
            {.field = QStringLiteral("SFPARRA:BIC"), .op = platform::data::ConditionOp::Equal, .value = bic()},
            // A partner without an account at all is no row.
            {.field = QStringLiteral("SFPARRA:SIFRAPARTNERJA"),
             .op = platform::data::ConditionOp::NotEqual,
             .value = Value(std::int64_t{0})}};
    };
    ListSortOrder order;
    order.key = QStringLiteral("SFPARTN:NAZIVKLJUC");
    order.locator = LocatorKind::Incremental;
    d.sortOrders = {order};
    // The account's columns sort by the account's fields.
    d.sortsColumnsByValue = true;
    d.columns = {
        column("Račun", "SFPARRA:SIFRAPOSLOVNEGARACUNA", "@n3", 5),
        column("Poslovni partner", "SFPARTN:NAZIV", "@s40", 40).sortedBy("SFPARTN:NAZIVKLJUC"),
        column("Tip", "SFPARRA:TIPRACUNA", "@n1", 3),
        column("Številka računa", "SFPARRA:STEVILKARACUNA", "@s25", 25),
    };
    d.rowBands = kBankRows;
    // The tab is for viewing, so all five button captions are emptied. No form is set for this
    // list either.
    d.buttons.select.clear();
    d.buttons.insert.clear();
    d.buttons.change.clear();
    d.buttons.remove.clear();
    d.buttons.close.clear();
    d.keepsPosition = false;
    return d;
}

}  // namespace

const FormDeclaration& updateSFBANKEForm()
{
    static const FormDeclaration form = [] {
        FormDeclaration d;
        d.procedure = QStringLiteral("UpdateSFBANKE");
        d.file = QStringLiteral("SFBANKE");
        // SFPARRA and SFPARTN feed the partner tab. APPINRA is there for bankNotInUse, which
        // refuses every deletion when form.file does not find it.
        d.otherFiles = {QStringLiteral("SFPARRA"), QStringLiteral("SFPARTN"), QStringLiteral("APPINRA")};
        d.title = QStringLiteral("  AŽURIRANJE PODATKOV BANKE");
        // Pages count from 0: a field without onPage stands on the first tab, onPage(1) puts it on
        // the second, and the list takes page 2. A tab added in between would shift these numbers.
        d.pages = {QStringLiteral(" PODATKI &BANKE "), QStringLiteral(" &PODATKI BANKE"),
                   QStringLiteral(" P&OSLOVNI PARTNERJI PRI BANKI ")};
        d.fields = {
            // " PODATKI &BANKE "
            entryField("SFBANKE:SIFRABANKE", "Interna šifra:", "@n3B")
                .asRequired("Interna šifra banke", "SFBANKE:SifraBanke").withRecall(),
            entryField("SFBANKE:OZNAKABANKE", "Oznaka banke:", "@s10").withRecall(),
            entryField("SFBANKE:TELEFON", "SWIFT - BIC:", "@s30").withTip("Telefonska številka").withRecall(),
            entryField("SFBANKE:POSLOVNABANKANAZIV", "Naziv banke:", "@s40")
                .asRequired("Naziv banke", "SFBANKE:PoslovnaBankaNaziv").withRecall(),
            entryField("SFBANKE:POSLOVNABANKANAZIV2", "Naziv banke II:", "@s40").withRecall(),
            entryField("SFBANKE:NASLOVBANKE", "Naslov banke:", "@s40").withRecall(),
            entryField("SFBANKE:POSTA", "Pošta:", "@s30").withRecall(),
            entryField("SFBANKE:EMAIL", "E-pošta:", "@s40").withRecall(),
            entryField("SFBANKE:KONTAKTNAOSEBA", "Kontaktna oseba:", "@s20").withRecall(),
            // " &PODATKI BANKE"
            entryField("SFBANKE:KLJUCPODJETJA", "Ključ podjetja:", "@s10").withRecall().onPage(1),
            entryField("SFBANKE:DANPLACILA", "Dan plačila:", "@n-7B").withRecall().onPage(1),
            entryField("SFBANKE:STEVILKAPOGODBE", "Številka pogodbe:", "@s20").withRecall().onPage(1),
            entryField("SFBANKE:DATUMPOGODBE", "Datum pogodbe:", "@D06.B")
                .withRecall()
                .withCalendar(QStringLiteral("Koledar"))
                .onPage(1),
            entryField("SFBANKE:TEKSTIZPISEK", "Besedilo na izpisku:", "@s10").withRecall().onPage(1),
            entryField("SFBANKE:VHODNADATOTEKA", "Vhodna datoteka:", "@s64")
                .withRecall()
                .withButton(QStringLiteral("..."), chooseBankFile("Vhodna datoteka za banko"))
                .onPage(1),
            entryField("SFBANKE:IZHODNADATOTEKA", "Izhodna datoteka:", "@s64")
                .withRecall()
                .withButton(QStringLiteral("..."), chooseBankFile("Izhodna datoteka za banko"))
                .onPage(1),
        };
        // " P&OSLOVNI PARTNERJI PRI BANKI ": the accounts of the BIC the form holds.
        d.lists = {{.page = 2, .declare = [](FormController& form) {
                        // Reads the BIC from the form's record at each call and cuts trailing
                        // blanks before comparing. The inner closure holds the form by reference,
                        // so the list must not ask for its conditions after the form is gone.
                        return partnerAccountsAt(
                            [&form] { return Value(platform::clipped(form.file().record().text(u"TELEFON"))); });
                    }}};
        d.beforeDelete = bankNotInUse;
        return d;
    }();
    return form;
}

// The same list for a BIC known beforehand. The closure keeps its own copy of the text, and the
// caller owns the declaration, which is built anew on each call.
std::unique_ptr<ListDeclaration> bankPartnerAccountsList(const QString& bic)
{
    return std::make_unique<ListDeclaration>(partnerAccountsAt([bic] { return Value(bic); }));
}

const ListDeclaration& browseAPPINRAList()
{
    static const ListDeclaration list = [] {
        ListDeclaration d;
        d.procedure = QStringLiteral("BrowseAPPINRA");
        d.title = QStringLiteral(" POSLOVNI RAČUNI UPORABNIKA");
        d.file = QStringLiteral("APPINRA");
        ListSortOrder order;
        order.key = QStringLiteral("APPINRA:STEVILKAKLJUC");
        order.locator = LocatorKind::Step;
        // The firm's code is read inside a function because the declaration is built only once; a
        // plain value would tie the list to the firm of the first opening.
        order.range = {[] { return Value(std::int64_t{shell::globals().SifraFirme}); }};
        d.sortOrders = {order};
        d.sortsColumnsByValue = true;
        // The bank's name is no field of APPINRA, so its column has no field name. relatedBy reads
        // the name for a row, and sortedByRelated gives the same file, key and name field, so that
        // the order agrees with the text shown.
        d.columns = {
            column("Šifra", "APPINRA:SIFRAPOSLOVNEGARACUNA", "@n3", 5).aligned(Qt::AlignRight)
                .sortedBy("APPINRA:SIFRAKLJUC"),
            column("Tip računa", "APPINRA:TIPRACUNA", "@s1", 5).aligned(Qt::AlignCenter),
            column("Številka računa", "APPINRA:STEVILKARACUNA", "@s25", 25),
            column("Šifra banke", "APPINRA:SIFRABANKE", "@n3", 5).aligned(Qt::AlignCenter)
                .sortedBy("APPINRA:BANKAKLJUC"),
            column("Naziv banke", {}, "@s40", 40)
                .relatedBy([](platform::data::DataContext& context, const platform::data::Record& account) {
                    return relatedName(context, u"SFBANKE", u"SFBANKE:SIFRAKLJUC", u"SIFRABANKE",
                                       account.value(u"SIFRABANKE"), u"POSLOVNABANKANAZIV");
                })
                .sortedByRelated({QStringLiteral("SFBANKE"), QStringLiteral("SFBANKE:SIFRAKLJUC"),
                                  {QStringLiteral("APPINRA:SIFRABANKE")}, QStringLiteral("SFBANKE:POSLOVNABANKANAZIV")}),
            column("Šifra valute", "APPINRA:SIFRAVALUTE", "@n03B", 5),
            column("Šifra uporabnika", "APPINRA:SIFRAPODJETJA", "@n3", 5).sortedBy("APPINRA:STEVILKAKLJUC"),
        };
        d.extraButtons = {ListExtraButton{QStringLiteral("   &Tiskaj [F5]"),
                                          [](const ListController&) { return false; }, {}, Qt::Key_F5}};
        d.form = UpdateAPPINRA;
        return d;
    }();
    return list;
}

const FormDeclaration& updateAPPINRAForm()
{
    static const FormDeclaration form = [] {
        FormDeclaration d;
        d.procedure = QStringLiteral("UpdateAPPINRA");
        d.file = QStringLiteral("APPINRA");
        // The read-only name field, readBankOf and pickBank all work on the buffer of this file.
        d.otherFiles = {QStringLiteral("SFBANKE")};
        d.title = QStringLiteral(" PODATKI RAČUNA");
        d.modePlace = ModePlace::Title;
        d.tab = QStringLiteral(" PODATKI");
        d.fields = {
            entryField("APPINRA:SIFRAPOSLOVNEGARACUNA", "Šifra poslovnega računa:", "@n3").withRecall(),
            entryField("APPINRA:SIFRAPODJETJA", "Šifra podjetja:", "@n3")
                .asRequired("Šifra uporabnika", "APPINRA:SifraPodjetja").withRecall(),
            radioField("APPINRA:TIPRACUNA", "Tip računa", {{" Poslovni račun", "P"}, {" ŽR", "Z"}}).withRecall(),
            entryField("APPINRA:STEVILKARACUNA", "Številka računa:", "@s25")
                .asRequired("Številka računa", "APPINRA:StevilkaRacuna").withRecall(),
            entryField("APPINRA:SIFRABANKE", "Interna šifra banke:", "@n3B")
                .asRequired("Interna šifra banke", "APPINRA:SifraBanke")
                .withRecall()
                .checkedBy(checkBankCode)
                .withButton(QStringLiteral("..."),
                            [](FormController& f, int index) { pickBank(f, index, false); }),
            entryField("SFBANKE:POSLOVNABANKANAZIV", {}, "@s40").asReadOnly().skippedByTab(),
            entryField("APPINRA:SIFRAVALUTE", "Šifra valute ( prazno EUR):", "@n03B").withRecall(),
        };
        // Fills the name field for the account being opened, before any code has been accepted.
        // The result is dropped, so an account with no bank or an unknown one opens all the same.
        d.opening = [](FormController& f) { readBankOf(f); };
        return d;
    }();
    return form;
}

void BrowseSFBANKE(WindowContext& context, Request request, Continuation done)
{
    openList(browseSFBANKEList(), context, request, std::move(done));
}

void UpdateSFBANKE(WindowContext& context, Request request, Continuation done)
{
    openForm(updateSFBANKEForm(), context, request, std::move(done));
}

void BrowseAPPINRA(WindowContext& context, Request request, Continuation done)
{
    openList(browseAPPINRAList(), context, request, std::move(done));
}

void UpdateAPPINRA(WindowContext& context, Request request, Continuation done)
{
    openForm(updateAPPINRAForm(), context, request, std::move(done));
}

// Both use the same declarations as the procedures above, but pass no request and no continuation,
// so a list started this way reports no pick to a caller.
QWidget* startBrowseSFBANKE(WindowContext& context) { return openListChild(browseSFBANKEList(), context); }
QWidget* startBrowseAPPINRA(WindowContext& context) { return openListChild(browseAPPINRAList(), context); }

// The names are registered as plain text, so renaming a function does not change them. The
// issuer's account list from banksissuer is registered here as well.
void installBankProcedures()
{
    shell::installEntryProcedure(u"BrowseSFBANKE", &startBrowseSFBANKE);
    shell::installEntryProcedure(u"BrowseAPPINRA", &startBrowseAPPINRA);
    shell::installEntryProcedure(u"BrowseTRR_Swift", &startBrowseTRR_Swift);
}

}  // namespace partners
