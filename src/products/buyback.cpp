/*
 * Shows the ARTBB records in a tabbed list and edits them one at a time in a form.
 * startBuyBackPregled builds a BuyBackRegister, opens its declaration as a child window and ties
 * the register's life to that window. The tab filter, the preset of a new record and the supplier
 * pick share one State, which holds the chosen supplier and the list whose tab counts. The list
 * opens UpdateBB for a record; the form's checks take a supplier code other than 0 as a purchase
 * and 0 as a sale. The partner picker and the two reports are reached through buyBackCalls, read
 * at the moment of the call.
 */
#include "products/buyback.h"

#include <QTabBar>

#include "codelists/codelistwindows.h"
#include "codelists/unitpartnerlinks.h"
#include "partners/partnerlist.h"
#include "platform/core/dates.h"
#include "platform/core/text.h"
#include "platform/services/messages.h"
#include "platform/ui/formpieces.h"
#include "platform/ui/listfocus.h"
#include "platform/ui/listview.h"
#include "products/buybackreport.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace products {

using namespace platform::ui;
using platform::Decimal;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;

namespace {

const QString kWarningTitle = QStringLiteral(" OPOZORILO");

// The name of the partner with that code; blank when there is none.
Value buyBackPartnerName(DataContext& data, std::int64_t code)
{
    // Code 0 means no supplier, so sale rows get a blank name without a read of SFPARTN.
    if (code == 0)
        return Value(QString());
    FileAccess* partners = data.file(u"SFPARTN");
    if (!partners)
        return Value(QString());
    const std::optional<Record> found = shell::readAside(*partners, u"SFPARTN:SIFRAKLJUC",
                                                         [code](Record& r) { r.setInteger(u"SIFRA", code); });
    return Value(found ? found->text(u"NAZIV") : QString());
}

// The mark is clipped before the test, so one made only of padding blanks counts as no mark. The
// supplier tab and the sales tab use this same test with opposite signs, so a record passes the
// mark test of just one of them.
bool hasDeliveryNoteMark(const Record& r) { return !platform::clipped(r.text(u"STEVILKADOBAVNICE")).isEmpty(); }

}  // namespace

BuyBackCalls& buyBackCalls()
{
    // The values follow the order of the struct's members. The two reports have the same type, so
    // swapping them would still compile and F7 would print purchases. The reference returned is to
    // the one shared object, so a replaced call holds for every register and form from then on.
    static BuyBackCalls calls{partners::BrowseSFPARTN, IzpisBBProdaje, IzpisBBNabave};
    return calls;
}

// --- the list ------------------------------------------------------------------------

BuyBackRegister::BuyBackRegister()
    : state_(std::make_shared<State>()), declaration_(std::make_unique<ListDeclaration>())
{
    ListDeclaration& d = *declaration_;
    d.procedure = QStringLiteral("BuyBackPregled");
    d.title = QStringLiteral(" EVIDENCA  BB  SISTEMA");
    d.file = QStringLiteral("ARTBB");
    // The lambdas below hold this shared pointer by value, so the filter and the form opener keep
    // State alive by themselves. The F2 button is the exception: it captures the register itself,
    // which therefore has to outlive the list.
    const std::shared_ptr<State> state = state_;
    // Each tab shows its kind of record (the list's filter asks which tab is shown).
    d.sortOrders = {
        {.caption = QStringLiteral(" PO DATUMU NABAVE "),
         .key = QStringLiteral("ARTBB:ARTIKELDATUMNABAVE"),
         .locator = LocatorKind::Step},
        {.caption = QStringLiteral(" PO DATUMU VRAČILA / IZDELKIH "),
         .key = QStringLiteral("ARTBB:DATUMVRACILAARTIKEL"),
         .locator = LocatorKind::Step},
        {.caption = QStringLiteral(" PO DOBAVITELJU / DATUMU VRAČILA"),
         .key = QStringLiteral("ARTBB:DOBAVITELJDATUMVRACILA"),
         .locator = LocatorKind::Step},
        {.caption = QStringLiteral(" PO DEJANSKEM VRAČILU "),
         .key = QStringLiteral("ARTBB:ARTIKELVRNJENKLJUC"),
         .locator = LocatorKind::Step},
        {.caption = QStringLiteral(" PO DATUMU PRODAJE "),
         .key = QStringLiteral("ARTBB:DATUMPRODANEAN"),
         .locator = LocatorKind::Step},
    };
    // The case numbers are positions in sortOrders above: 0 is the purchase date tab, kSupplierTab
    // (2) the supplier tab, 4 the sale date tab. Moving or inserting a tab there means renumbering
    // here, and kSupplierTab with it.
    d.filter = [state](const Record& r) {
        switch (state->list ? state->list->sortOrder() : 0) {
        case 1: return r.integer(u"SIFRADOBAVITELJA") > 0;
        case kSupplierTab:
            // Supplier 0 lets every supplier through, but the delivery-note mark is still asked
            // for. With supplier 42 chosen, a record of 42 with a mark is shown, while one of 42
            // without a mark and one of 43 are not.
            return (state->supplier == 0 || r.integer(u"SIFRADOBAVITELJA") == state->supplier) &&
                   hasDeliveryNoteMark(r);
        case 3: return r.integer(u"DEJANSKIDATUMVRACILA") != 0;
        case 4: return !hasDeliveryNoteMark(r);
        default: return true;
        }
    };
    d.columns = {
        column("SKL.", "ARTBB:ENOTA", "@n2", 4).aligned(Qt::AlignRight),
        column("ŠT.DOK.", "ARTBB:STEVILKADOKUMENTA", "@n8", 8).aligned(Qt::AlignRight),
        column("DOBAVITELJ", {}, "@s40", 30).relatedBy([](DataContext& data, const Record& r) {
            // ARTBB holds only the supplier's code; the name is looked up in SFPARTN for the row
            // shown, so this column has no ARTBB field of its own.
            return buyBackPartnerName(data, r.integer(u"SIFRADOBAVITELJA"));
        }),
        column("ŠTEV. DOBAV.", "ARTBB:STEVILKADOBAVNICE", "@s20", 14),
        column("DATUM", "ARTBB:DATUMNABAVE", "@D05.B", 8),
        column("KOLIČINA", "ARTBB:KOLICINA", "@n-13`3B", 10).aligned(Qt::AlignRight),
        column("EM", "ARTBB:NAZIVEM", "@s20", 6),
        column("(EAN)", "ARTBB:EAN", "@s13", 13),
        column("NAZIV IZDELKA", "ARTBB:NAZIV", "@s60", 30),
        column("PREDVID.", "ARTBB:DATUMVRACILA", "@D05.B", 8),
        column("DEJANSKO", "ARTBB:DEJANSKIDATUMVRACILA", "@D05.B", 8),
        column("DATUM ...", "ARTBB:DATUMPRODAJE", "@D05.B", 8),
        column("KOLIČINA", "ARTBB:KOLICINAIZDAJE", "@n-13`3B", 10).aligned(Qt::AlignRight),
        column("NAB. CENA", "ARTBB:NABAVNACENA", "@n-15`2", 10).aligned(Qt::AlignRight),
        column("PRO. CENA", "ARTBB:PRODAJNACENABREZDDV", "@n-15`2", 10).aligned(Qt::AlignRight),
        column("Partner", "ARTBB:SIFRADOBAVITELJA", "@n8B", 8).aligned(Qt::AlignRight),
        column("VP", "ARTBB:VRSTAPRODAJE", "@s1", 2),
        column("OZN.", "ARTBB:OZNAKADOKUMENTA", "@s1", 2),
        column("VP", "ARTBB:VRSTAPROMETA", "@n2", 3).aligned(Qt::AlignRight),
    };
    // Each group gives its first column, counted from 0, and how many columns it spans: 4 and 2
    // cover DATUMNABAVE and KOLICINA, 9 and 2 the planned and actual return dates, 11 and 2 the
    // sale date and the quantity sold. A column added or moved before them shifts these numbers.
    d.columnGroups = {
        {QStringLiteral("NABAVA"), 4, 2}, {QStringLiteral("VRAČILO"), 9, 2}, {QStringLiteral("PRODAJA"), 11, 2}};
    // A record added on the supplier tab starts with that tab's supplier.
    d.form = [state](WindowContext& context, Request request, Continuation done) {
        // The code goes into the ARTBB buffer before UpdateBB opens on it. On the other tabs, or
        // before a supplier was chosen, the buffer is left as it is, so a supplier picked earlier
        // does not slip into a record added on the sales tab.
        if (request == Request::Insert && state->supplier != 0 && state->list &&
            state->list->sortOrder() == kSupplierTab)
            context.data().file(u"ARTBB")->record().setInteger(u"SIFRADOBAVITELJA", state->supplier);
        UpdateBB(context, request, std::move(done));
    };
    d.extraButtons = {
        ListExtraButton{QStringLiteral(" IZBERI  DOBAVITELJA   [F2]"), {},
                        [this](ListController& list) { chooseSupplier(list); }, Qt::Key_F2},
        ListExtraButton{QStringLiteral("IZPIS prodaj  ...    [F7]"), {},
                        [](ListController& list) {
                            // The call is looked up at each press, not when the declaration is
                            // built, so a report replaced later is the one that runs; an empty one
                            // makes the key do nothing.
                            if (buyBackCalls().salesReport)
                                buyBackCalls().salesReport(list.context());
                        },
                        Qt::Key_F7},
        ListExtraButton{QStringLiteral("IZPIS nabav  ...    [F5]"), {},
                        [](ListController& list) {
                            if (buyBackCalls().purchaseReport)
                                buyBackCalls().purchaseReport(list.context());
                        },
                        Qt::Key_F5},
    };
    d.buttons.select.clear();
}

void BuyBackRegister::attach(const ListController& list) { state_->list = &list; }

void BuyBackRegister::chooseSupplier(ListController& list, Continuation done)
{
    // The filter reads the tab through this pointer, so it is set here too: the pick then works on
    // a list that was never attached.
    state_->list = &list;
    const WindowProcedure& picker = buyBackCalls().partnerPicker;
    // Without a picker the caller still gets its answer, Cancelled, and neither the supplier nor
    // the list changes.
    if (!picker) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    WindowContext& context = list.context();
    // The picker answers later, when the list's window may already be gone. This token tells the
    // answer whether the list and context, both captured by reference, may still be used.
    const std::weak_ptr<int> alive = list.lifetime();
    picker(context, Request::Select,
           [state = state_, &list, &context, alive, done = std::move(done)](Response response) {
               // Has to stay the first step, before anything touches list or context. When the
               // list is gone the answer ends here and done is not called.
               if (alive.expired())
                   return;
               // A cancelled pick keeps the supplier chosen before.
               if (response == Response::Completed) {
                   // The picker leaves the chosen partner in the SFPARTN buffer, and its code is
                   // taken from there. This comes before the refresh below, because the filter
                   // reads the supplier from State while the rows are read again.
                   state->supplier = std::uint32_t(context.data().file(u"SFPARTN")->record().integer(u"SIFRA"));
                   context.odzivOkna = Response::Cancelled;
               }
               // Runs after a cancelled pick too, so the rows are read again and the focus is back
               // on them before done is told the result.
               list.refresh();
               platform::ui::focusRows(list);
               if (done)
                   done(response);
           });
}

// --- the form ------------------------------------------------------------------------

namespace {

// Decides which rules a record falls under. It reads the form's current buffer at each call, so
// choosing or clearing the supplier changes the answer of the next check.
bool isPurchase(FormController& form) { return form.file().record().integer(u"SIFRADOBAVITELJA") != 0; }

// Shows the text with a single OK button over the form's window. It only informs: whether the
// entry is refused is up to the value the calling check returns.
void warnBuyBack(FormController& form, const QString& text)
{
    platform::showMessage(kWarningTitle, text, platform::MessageIcon::Information, {QStringLiteral("&OK")}, 1,
                          form.context().window);
}

// The actual return date and the sale date exclude each other: entering one disables
// the other.
void excludeOther(FormController& form, const char16_t* own, const char16_t* other)
{
    // Works both ways: a date in own disables other, and clearing own back to 0 enables it again,
    // so a user who entered the wrong one of the two dates can empty it and fill in the other.
    const int otherField = form.fieldIndex(other);
    form.setDisabled(otherField, form.file().record().integer(own) != 0);
}

// A date after today, or before the purchase date, is refused.
bool dateChecked(FormController& form, const char16_t* field, const char16_t* other, const QString& message)
{
    const int index = form.fieldIndex(field);
    // When the whole form is accepted, the disabled one of the two dates is passed over. Otherwise
    // its value would be checked though the user cannot change it, and excludeOther would let it
    // decide the state of the field that is in use.
    if (form.acceptingAll() && form.isDisabled(index))
        return true;
    // Done before the date is judged, so the other field follows what was typed even when the date
    // is then refused.
    excludeOther(form, field, other);
    const Record& r = form.file().record();
    const std::int64_t day = r.integer(field);
    const std::int64_t purchased = r.integer(u"DATUMNABAVE");
    // Day 0 is an empty date and passes. With a purchase on day 100 and today 130, days 100 to 130
    // pass, 99 and 131 are refused. Without a purchase date (0), as a sale may have, only the
    // limit of today remains.
    if (day > platform::today() || (day > 0 && day < purchased)) {
        warnBuyBack(form, message);
        return false;
    }
    return true;
}

bool returnDateChecked(FormController& form)
{
    return dateChecked(form, u"ARTBB:DEJANSKIDATUMVRACILA", u"ARTBB:DATUMPRODAJE",
                       QStringLiteral("Nepravilen datum dejanskega vračila ... "));
}

bool saleDateChecked(FormController& form)
{
    return dateChecked(form, u"ARTBB:DATUMPRODAJE", u"ARTBB:DEJANSKIDATUMVRACILA",
                       QStringLiteral("Nepravilen datum prodaje ... "));
}

// More sold than bought is only a warning; a sale record has nothing bought.
bool soldQuantityChecked(FormController& form)
{
    // Returns true in every case, so the user can go on after the warning. With 10 bought, 12 sold
    // warns and 10 does not.
    const Record& r = form.file().record();
    if (isPurchase(form) && r.decimal(u"KOLICINAIZDAJE") > r.decimal(u"KOLICINA"))
        warnBuyBack(form,
                    QStringLiteral("Verjetno ste vnesli preveliko količino izdaje (glede na nabavno količino) ."));
    return true;
}

// The supplier's name, address and town; empty when the code is 0 or unknown, and on
// insert.
void showSupplier(FormController& form)
{
    FileAccess& partners = *form.file(u"SFPARTN");
    const std::int64_t code = form.file().record().integer(u"SIFRADOBAVITELJA");
    // Cleared before the early return, since the form's name, address and town fields show this
    // buffer and would otherwise keep the partner read last.
    partners.record().clear();
    if (code == 0 || form.request() == Request::Insert)
        return;
    partners.record().setInteger(u"SIFRA", code);
    // The read is quiet: a code missing from SFPARTN brings no message. The buffer then still
    // holds the code set for the search, so it is cleared again.
    if (partners.fetch(u"SFPARTN:SIFRAKLJUC", Report::Quiet) != Status::Ok)
        partners.record().clear();
}

// Brings the two exclusive dates into the state that excludeOther keeps while the user types. With
// neither date entered both fields stay as they are. If a record holds both, the second test wins:
// the sale date stays open and the return date is disabled.
void buyBackOpening(FormController& form)
{
    showSupplier(form);
    const Record& r = form.file().record();
    const int returned = form.fieldIndex(u"ARTBB:DEJANSKIDATUMVRACILA");
    const int sold = form.fieldIndex(u"ARTBB:DATUMPRODAJE");
    if (r.integer(u"DEJANSKIDATUMVRACILA") != 0) {
        form.setDisabled(sold, true);
        form.setDisabled(returned, false);
    }
    if (r.integer(u"DATUMPRODAJE") != 0) {
        form.setDisabled(sold, false);
        form.setDisabled(returned, true);
    }
}

// The purchase's own required fields, which a sale record (supplier 0) does without,
// checked as the required-field checker checks the others.
bool purchaseComplete(FormController& form)
{
    // These three fields are not marked as required in the form, because that would hold for sale
    // records too; the condition on the supplier can only be put here.
    if (!isPurchase(form))
        return true;
    const struct {
        const char16_t* field;
        const char* prompt;
    } required[] = {{u"ARTBB:DATUMNABAVE", "Datum nabave"},
                    {u"ARTBB:DATUMVRACILA", "Datum vračila"},
                    {u"ARTBB:KOLICINA", "Količina"}};
    const Record& r = form.file().record();
    for (const auto& q : required) {
        const int index = form.fieldIndex(q.field);
        // The quantity is a decimal and is tested as one, the two dates as whole day numbers. Only
        // an exact zero is empty, so a negative quantity passes. A field added to the table is
        // read as a date unless its name ends in KOLICINA.
        const bool empty = QStringView(q.field).endsWith(u"KOLICINA") ? r.decimal(q.field).isZero()
                                                                       : r.integer(q.field) == 0;
        // A field the user cannot reach is not demanded, as the form could then never be accepted.
        // The first empty field ends the check, so the user is told of one at a time, in the order
        // of the table.
        if (empty && !form.isDisabled(index) && !form.isHidden(index))
            return refuseEmptyField(form, index, QString::fromUtf8(q.prompt), platform::MessageIcon::Information);
    }
    return true;
}

// The form declaration is built once and kept, so it holds this function instead of the picker
// itself; a picker replaced afterwards is still the one called.
void pickPartner(WindowContext& context, Request request, Continuation done)
{
    callInstalled(buyBackCalls().partnerPicker, context, request, std::move(done));
}

}  // namespace

const FormDeclaration& updateBBForm()
{
    // Built on the first call and shared by every later one, so nothing that belongs to a single
    // window or record may be stored in it. The checks get their FormController as a parameter for
    // that reason.
    static const FormDeclaration form = [] {
        FormDeclaration d;
        d.procedure = QStringLiteral("UpdateBB");
        d.file = QStringLiteral("ARTBB");
        d.otherFiles = {QStringLiteral("SFPARTN")};
        d.title = QStringLiteral(" AŽURIRANJE B B");
        d.tab = QStringLiteral(" PODATKI  B B  NABAVE");
        codelists::useEnglishModeTitles(d, QStringLiteral("ARTBB"));
        // The supplier field shows SFPARTN:NAZIV, while the lookup is tied to the code in
        // ARTBB:SIFRADOBAVITELJA. Address and town come from the same partner buffer and are
        // read-only, so correcting them is not part of this form.
        d.fields = {
            entryField("ARTBB:VRSTAPRODAJE", "Vr. prod.:", "@s1")
                .withTip("Prodaja na drobno ali prodaja na debelo (M / V)")
                .withRecall(),
            entryField("ARTBB:OZNAKADOKUMENTA", "Ozn. dok.:", "@s1")
                .withTip("Oznaka dokumenta ( Nabava, Izdaja, Fakture, Predračuni, ponudbe,naročiLa,Konsignacija,"
                         "Avansni račun,Rezervacije,Ostalo )")
                .asRequired("Oznaka dokumenta")
                .withRecall(),
            entryField("ARTBB:VRSTAPROMETA", "Vr. prom.:", "@n2").asRequired("Vrsta prometa").withRecall(),
            entryField("ARTBB:ENOTA", "Skladišče:", "@n3").asRequired("Skladišče").withRecall(),
            entryField("ARTBB:STEVILKADOKUMENTA", "Štev. dok.:", "@n8").asRequired("Številka dokumenta").withRecall(),
            lookupEntryField(QStringLiteral("SFPARTN:NAZIV"), QStringLiteral("Dobavitelj:"), QStringLiteral("@s40"),
                             codelists::partnerLookup(QStringLiteral("ARTBB:SIFRADOBAVITELJA"), pickPartner)),
            entryField("SFPARTN:NASLOV", "Naslov:", "@s40").asReadOnly().skippedByTab(),
            entryField("SFPARTN:KRAJ", "Kraj:", "@s40").asReadOnly().skippedByTab(),
            entryField("ARTBB:STEVILKADOBAVNICE", "Oznaka prejete dobavnice:", "@s20").withRecall(),
            entryField("ARTBB:DATUMNABAVE", "Datum nabave:", "@D06.B").withRecall(),
            entryField("ARTBB:DATUMVRACILA", "Datum predvidenega vračila:", "@D06.B").withRecall(),
            entryField("ARTBB:EAN", "Koda (EAN) in naziv izdelka:", "@s13")
                .asRequired("Koda izdelka (EAN)")
                .withRecall(),
            entryField("ARTBB:NAZIV", {}, "@s60").asRequired("Naziv izdelka").withRecall(),
            entryField("ARTBB:KOLICINA", "Količina:", "@n-13`3B").withRecall(),
            entryField("ARTBB:NAZIVEM", "Naziv merske enote:", "@s20").withRecall(),
            entryField("ARTBB:NABAVNACENA", "Nabavna cena izdelka:", "@n-17`4B").withRecall(),
            entryField("ARTBB:PRODAJNACENABREZDDV", "Prodajna cena brez DDV:", "@n-15`2B").withRecall(),
            entryField("ARTBB:PRODAJNACENAZDDV", "Prodajna cena z DDV:", "@n-15`2B").withRecall(),
            entryField("ARTBB:DEJANSKIDATUMVRACILA", "Dejanski datum vračila:", "@D06.B")
                .withRecall()
                .checkedBy(returnDateChecked),
            entryField("ARTBB:DATUMPRODAJE", "Datum prodaje izdelka:", "@D06.B")
                .withRecall()
                .checkedBy(saleDateChecked),
            entryField("ARTBB:KOLICINAIZDAJE", "Količina:", "@n-13`3B").withRecall().checkedBy(soldQuantityChecked),
        };
        d.opening = buyBackOpening;
        d.beforeWrite = purchaseComplete;
        return d;
    }();
    return form;
}

void UpdateBB(WindowContext& context, Request request, Continuation done)
{
    openForm(updateBBForm(), context, request, std::move(done));
}

QWidget* startBuyBackPregled(WindowContext& context)
{
    // Held by a shared pointer because the window outlives this function. If no window opens, the
    // register goes away on return.
    auto registerWindow = std::make_shared<BuyBackRegister>();
    QWidget* widget = openListChild(registerWindow->declaration(), context);
    if (widget) {
        if (auto* view = widget->findChild<ListView*>()) {
            // From here on the filter knows which tab is shown; until then it lets every record
            // through.
            registerWindow->attach(view->controller());
            // Changing the tab moves the focus to the list.
            if (auto* tabs = view->findChild<QTabBar*>())
                QObject::connect(tabs, &QTabBar::currentChanged, view,
                                 [list = &view->controller()] { platform::ui::focusRows(*list); });
        }
        // The declaration lives as long as the window that shows it.
        QObject::connect(widget, &QObject::destroyed, [registerWindow] {});
    }
    return widget;
}

// The name is the one under which the menu finds the window, and the same as the procedure name in
// the list's declaration.
void installBuyBackProcedures() { shell::installEntryProcedure(u"BuyBackPregled", &startBuyBackPregled); }

}  // namespace products
