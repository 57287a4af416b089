/*
 * Keeps the list and form of the accounts from which the firm issues e-invoices, and finds the
 * bank that belongs to an account number or a BIC. In the form, an accepted number fills in the
 * BIC and bank, and an accepted BIC fills in the bank or opens the BIC picker. noteAccepted and
 * unchangedSinceAccepted keep these checks from replacing the bank again when the whole form is
 * accepted with nothing changed. A pick from the list is also copied into the shared globals
 * before the caller's continuation runs.
 */
#include "partners/banksissuer.h"

#include <algorithm>

#include "partners/accountbank.h"
#include "partners/bankbic.h"
#include "platform/core/text.h"
#include "platform/services/messages.h"
#include "platform/ui/formaccepted.h"
#include "platform/ui/listview.h"
#include "shell/globals.h"

namespace partners {

using namespace platform::ui;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;

namespace {

const QString kTrr = QStringLiteral("ETRR:TRR");
const QString kSwift = QStringLiteral("ETRR:SWIFT");
const QString kBank = QStringLiteral("ETRR:POSLOVNABANKA");
// Agrees with the @s15 picture of the form and with the list's picture, which shows 5 digits, a
// hyphen and 10 digits.
constexpr int kIssuerAccountDigits = 15;
// The width of the @s14 BIC field; a longer BIC from a bank record is cut to it.
constexpr int kSwiftLength = 14;

QString text(FormController& form, const QString& field)
{
    return platform::data::valueText(form.value(form.fieldIndex(field)));
}

void set(FormController& form, const QString& field, const QString& value)
{
    form.setValue(form.fieldIndex(field), value);
}

// The number is tested on every call, so a malformed one stops the saving even if it was not
// touched. When the whole form is accepted, an unchanged number returns early and keeps a BIC or
// bank entered by hand. Leaving the field on its own looks the bank up again.
bool accountAccepted(FormController& form)
{
    if (!isIssuerAccountNumber(text(form, kTrr))) {
        platform::showMessage(QStringLiteral("OPOZORILO"), QStringLiteral(" Napačen TRR ..."),
                              platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1, form.context().window);
        form.setFocus(form.fieldIndex(kTrr));
        return false;
    }
    if (form.acceptingAll() && unchangedSinceAccepted(form, kTrr))
        return true;
    noteAccepted(form, kTrr);
    // When isBudgetUsersBic accepts the BIC already in the form, that BIC and bank stay and the
    // number is not looked up.
    if (isBudgetUsersBic(text(form, kSwift)))
        return true;
    const AccountBank bank = bankOfAccount(form.context().data(), text(form, kTrr));
    set(form, kSwift, bank.bic.left(kSwiftLength));
    set(form, kBank, bank.name);
    // Noted after the new BIC is set, so that bicAccepted takes it as already checked when the
    // whole form is accepted.
    noteAccepted(form, kSwift);
    if (!form.acceptingAll())
        form.focusOk();  // the focus moves on to POTRDI
    return true;
}

// Expects the wanted bank in the SFBANBIC buffer, put there by the picker or by a fetch. withBic
// is false when the BIC was typed and found, so the typed text stays and only the bank's name is
// filled in.
void takeBank(FormController& form, bool withBic)
{
    const auto& bank = form.file(u"SFBANBIC")->record();
    if (withBic)
        set(form, kSwift, bank.text(u"BICBANKE").trimmed().left(kSwiftLength));
    set(form, kBank, bank.text(u"NAZIVBANKE"));
    noteAccepted(form, kSwift);
}

// The BIC picker; `cancelled` runs when nothing was picked.
void pickBic(FormController& form, std::function<void(FormController&)> cancelled)
{
    // Hands the BIC now in the form to the picker through the shared buffer.
    form.file(u"SFBANBIC")->record().setText(u"BICBANKE", text(form, kSwift));
    const std::weak_ptr<FormController> alive = form.weak_from_this();
    // The form is held weakly, since it may be closed before the picker answers. An empty
    // `cancelled`, as the button passes, leaves both fields as they were.
    BrowseSFBANBIC(form.context(), Request::Select, [alive, cancelled = std::move(cancelled)](Response r) {
        const auto f = alive.lock();
        if (!f || !f->isOpen())
            return;
        if (r == Response::Completed)
            takeBank(*f, true);
        else if (cancelled)
            cancelled(*f);
        f->redisplay();
    });
}

bool bicAccepted(FormController& form)
{
    if (form.acceptingAll() && unchangedSinceAccepted(form, kSwift))
        return true;
    noteAccepted(form, kSwift);
    // An empty BIC is allowed and leaves the bank's name untouched.
    if (text(form, kSwift).trimmed().isEmpty())
        return true;
    platform::data::FileAccess& banks = *form.file(u"SFBANBIC");
    // Cleared so that only the BIC takes part in the search, without remains of the last bank
    // read.
    banks.record().clear();
    banks.record().setText(u"BICBANKE", text(form, kSwift).trimmed());
    if (banks.fetch(u"SFBANBIC:BICKLJUC", Report::Quiet) == Status::Ok) {
        takeBank(form, false);
        return true;
    }
    // An unknown BIC opens the picker. On cancel the bank's name is emptied, since it need not
    // belong to the typed BIC, and the focus returns to the BIC.
    pickBic(form, [](FormController& f) {
        set(f, kBank, QString());
        f.setFocus(f.fieldIndex(kSwift));
    });
    return false;  // the picker decides
}

// The pick of the list: the chosen account into the shared globals.
void takeChosenAccount(WindowContext& context)
{
    // Reads the context's eTRR buffer, so it has to run before anything else moves that buffer.
    const auto& account = context.data().file(u"eTRR")->record();
    shell::Globals& g = shell::globals();
    g.IzbraniSWIFT = account.text(u"SWIFT");
    g.IZBRANITRR = account.text(u"TRR");
    g.IZBRANABANKA = account.text(u"POSLOVNABANKA");
    g.TRRIzbran = 1;
}

}  // namespace

bool isIssuerAccountNumber(const QString& number)
{
    const QString digits = platform::clipped(number);
    if (digits.size() != kIssuerAccountDigits)
        return false;
    // Compares with 0 to 9 directly, because QChar::isDigit would also take digits of other
    // scripts. A number typed with the hyphen the list shows has 16 characters and already fails
    // the length test.
    return std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

const ListDeclaration& browseTRRSwiftList()
{
    // Not const, unlike the other declarations, because the heading is set again on every call
    // while the rest is built once.
    static ListDeclaration list = [] {
        ListDeclaration d;
        d.procedure = QStringLiteral("BrowseTRR_Swift");
        d.title = QStringLiteral(" PREGLED TRR IZDAJATELJA RAČUNA");
        d.file = QStringLiteral("eTRR");
        ListSortOrder order;
        order.key = QStringLiteral("ETRR:IDENTKLJUC");
        order.locator = LocatorKind::Step;
        d.sortOrders = {order};
        d.columns = {
            column("POSLOVNA BANKA", "ETRR:POSLOVNABANKA", "@s40", 40),
            column("BIC-SWIFT", "ETRR:SWIFT", "@s14", 14),
            column("TRR", "ETRR:TRR", "@P#####-##########P", 17),
            column("IDENT", "ETRR:IDENT", "@n13", 13).aligned(Qt::AlignRight),
        };
        d.headingTip = QStringLiteral("Naziv uporabnika programa");
        d.buttons.select = QStringLiteral("&IZBERI");
        d.buttons.insert = QStringLiteral("&DODAJ");
        d.buttons.change = QStringLiteral("&SPREMENI");
        d.buttons.remove = QStringLiteral("&BRIŠI");
        d.buttons.close = QStringLiteral("ZAPRI");
        d.form = UpdateETRR;
        d.keepsPosition = false;
        return d;
    }();
    // Above the list: the firm's name as it is when the list opens.
    list.heading = QStringLiteral("FIRMA: ") + shell::globals().NAZIVFIRME.clipped();
    return list;
}

const FormDeclaration& updateETRRForm()
{
    static const FormDeclaration form = [] {
        FormDeclaration d;
        d.procedure = QStringLiteral("UpdateETRR");
        d.file = QStringLiteral("eTRR");
        // takeBank, pickBic and bicAccepted use this file without testing for null, so it has to
        // stay listed.
        d.otherFiles = {QStringLiteral("SFBANBIC")};
        d.title = QStringLiteral("Update the eTRR File");
        d.modePlace = ModePlace::Title;
        d.modes.view = QStringLiteral("Vpogled");
        d.tab = QStringLiteral(" PODATKI ");
        d.okCaption = QStringLiteral("POTRDI");
        d.cancelCaption = QStringLiteral("PREKLIČI");
        d.fields = {
            entryField("ETRR:TRR", "TRR:", "@s15").withRecall().checkedBy(accountAccepted),
            entryField("ETRR:SWIFT", "BIC-SWIFT:", "@s14")
                .withRecall()
                .checkedBy(bicAccepted)
                .withButton(QStringLiteral("..."),
                            [](FormController& f, int) { pickBic(f, {}); }),
            entryField("ETRR:POSLOVNABANKA", "BANKA:", "@s40").withRecall(),
            entryField("ETRR:IDENT", "IDENT:", "@n13").withRecall(),
        };
        // Noting both values at the start means that a record saved without changes keeps its BIC
        // and bank and is not looked up again.
        d.opening = [](FormController& f) {
            f.setHidden(f.fieldIndex(QStringLiteral("ETRR:IDENT")), true);
            noteAccepted(f, kTrr);
            noteAccepted(f, kSwift);
        };
        return d;
    }();
    return form;
}

void BrowseTRR_Swift(WindowContext& context, Request request, Continuation done)
{
    // Reset before the list opens, so that after a cancel the flag reads 0. The other three
    // globals still hold the previous pick then.
    shell::globals().TRRIzbran = 0;
    // The globals are filled before the caller's continuation, which can therefore rely on them.
    // The context is held by reference and has to outlive the list.
    openList(browseTRRSwiftList(), context, request, [&context, done = std::move(done)](Response r) {
        if (r == Response::Completed)
            takeChosenAccount(context);
        if (done)
            done(r);
    });
}

void UpdateETRR(WindowContext& context, Request request, Continuation done)
{
    openForm(updateETRRForm(), context, request, std::move(done));
}

// Started without a continuation, so no pick reaches takeChosenAccount from here; the flag is
// reset all the same.
QWidget* startBrowseTRR_Swift(WindowContext& context)
{
    shell::globals().TRRIzbran = 0;
    return openListChild(browseTRRSwiftList(), context);
}

}  // namespace partners
