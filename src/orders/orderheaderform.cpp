#include "orders/orderheaderform.h"

#include <QApplication>

#include "codelists/notes.h"
#include "codelists/salesreps.h"
#include "delivery/documentcontext.h"
#include "delivery/numbering.h"
#include "orders/ordercall.h"
#include "orders/orderrules.h"
#include "partners/partnerlist.h"
#include "platform/data/filerelations.h"
#include "platform/services/messages.h"
#include "platform/ui/formaccepted.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace orders {

using namespace platform::ui;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

namespace {

const QString kHeaderTipSkladisca = QStringLiteral("LOC:TIPSKLADISCA");
const QString kKraj = QStringLiteral("LOC:KRAJ");
const QString kOpomba = QStringLiteral("LOC:OPOMBA");  // the chosen note's first line
const QString kDateAtOpening = QStringLiteral("dateAtOpening");

Record& order(FormController& form)
{
    return form.file().record();
}

void warn(FormController& form, const QString& text, const QString& title = header::kDateTitle,
          platform::MessageIcon icon = platform::MessageIcon::Information)
{
    platform::showMessage(title, text, icon, {QStringLiteral("OK")}, 1, form.context().window);
}

bool readByCode(FormController& form, const char16_t* label, QStringView key, const char16_t* codeField,
                std::int64_t code)
{
    FileAccess& f = *form.file(label);
    if (code == 0) {
        f.record().clear();
        return false;
    }
    return shell::fetchOrClear(f, key, [&](Record& r) { r.setInteger(codeField, code); });
}

// LOC:KRAJ: the supplier's post number and the post's name.
void showTown(FormController& form)
{
    const Record& partner = form.record(u"SFPARTN");
    FileAccess& posts = *form.file(u"SFPTT");
    QString town;
    if (partner.integer(u"SIFRA") != 0 && shell::fetchOrClear(posts, u"SFPTT:STEVILKAKLJUC", [&](Record& r) {
            r.setText(u"OZNAKADRZAVE", partner.text(u"DRZAVA"));
            r.setText(u"POSTNASTEVILKA", partner.text(u"POSTNASTEVILKA"));
        }))
        town = posts.record().text(u"POSTNASTEVILKA").trimmed() + u' ' + posts.record().text(u"NAZIVPOSTE").trimmed();
    form.state()[kKraj] = town;
}

bool supplierAccepted(FormController& form)
{
    if (!readByCode(form, u"SFPARTN", u"SFPARTN:SIFRAKLJUC", u"SIFRA", order(form).integer(u"PARTNER")))
        form.state()[kKraj] = QString();
    else
        showTown(form);
    return true;
}

bool authorAccepted(FormController& form)
{
    readByCode(form, u"SFPRODAJ", u"SFPRODAJ:SIFRAKLJUC", u"SIFRA", order(form).integer(u"REFERENT"));
    return true;
}

// The standard note of the order's kind; its first line shown.
bool readNote(FormController& form)
{
    FileAccess& notes = *form.file(u"SFOPOMBE");
    const std::int64_t code = order(form).integer(u"SIFRABESEDILA");
    const bool found = code != 0 && shell::fetchOrClear(notes, u"SFOPOMBE:VRSTAPROMETAKLJUC", [&](Record& r) {
                           r.setInteger(u"VRSTAPROMETA", order(form).integer(u"VRSTAPROMETA"));
                           r.setInteger(u"SIFRAOPOMBE", code);
                       });
    if (!found)
        notes.record().clear();
    form.state()[kOpomba] = found ? notes.record().text(u"VRSTICA1") : QString();
    return found;
}

void pickNote(FormController& form)
{
    const std::weak_ptr<FormController> alive = form.weak_from_this();
    codelists::BrowseSFOPOMBE(form.context(), Request::Select, [alive](Response r) {
        const auto f = alive.lock();
        if (!f || !f->isOpen())
            return;
        const int field = f->fieldIndex(u"DOK:SIFRABESEDILA");
        if (r == Response::Completed) {
            order(*f).setInteger(u"SIFRABESEDILA", f->record(u"SFOPOMBE").integer(u"SIFRAOPOMBE"));
            readNote(*f);
            f->redisplay();
            f->setFocus(field + 1);
        } else {
            f->state()[kOpomba] = QString();
            f->redisplay();
            f->setFocus(field);
        }
    });
}

bool noteAccepted(FormController& form)
{
    if (order(form).integer(u"SIFRABESEDILA") == 0 || readNote(form)) {
        if (order(form).integer(u"SIFRABESEDILA") == 0)
            readNote(form);
        return true;
    }
    if (form.acceptingAll())
        return false;  // an unknown code stays on its field
    pickNote(form);
    return true;
}

// --- the dates ---------------------------------------------------------------------------

bool dateAccepted(FormController& form)
{
    const DateFault fault = orderDateFault(order(form).day(u"DATUMDOKUMENTA"), platform::today(),
                                           shell::globals().DatumZakljuceneMesecneObdelave);
    if (fault == DateFault::None)
        return true;
    QApplication::beep();
    warn(form, dateFaultText(fault));
    return false;
}

bool deliveryDateAccepted(FormController& form)
{
    const DateFault fault = deliveryDateFault(order(form).day(u"DATUMDOBAVNICE"), platform::today());
    if (fault == DateFault::None)
        return true;
    QApplication::beep();
    warn(form, dateFaultText(fault));
    return false;
}

// --- opening -----------------------------------------------------------------------------

void showOrder(FormController& form)
{
    Record& o = order(form);
    authorAccepted(form);
    supplierAccepted(form);
    readNote(form);
    readByCode(form, u"SFENOTE", u"SFENOTE:ENOTAKLJUC", u"ENOTA", o.integer(u"ENOTA"));
    form.state()[kHeaderTipSkladisca] = form.record(u"SFENOTE").text(u"TIP");
    shell::fetchOrClear(*form.file(u"SFVRPROM"), u"SFVRPROM:PRIMARYKEY", [&](Record& r) {
        r.setText(u"VRSTAPRODAJE", o.text(u"VRSTAPRODAJE"));
        r.setText(u"OZNAKADOKUMENTA", o.text(u"OZNAKADOKUMENTA"));
        r.setInteger(u"VRSTAPROMETA", o.integer(u"VRSTAPROMETA"));
    });
    form.state()[kDateAtOpening] = qlonglong{o.day(u"DATUMDOKUMENTA")};
}

void headerOpening(FormController& form)
{
    if (form.request() != Request::Insert)
        showOrder(form);
}

void prime(FormController& form)
{
    FileAccess& dok = form.file();
    if (dok.isReserved())
        (void)dok.cancelReserved();  // primed again below, with the order's own values
    const auto call = OrderCall::from(form.context().values);
    shell::DocumentContext document = call ? call->context : shell::DocumentContext::from(form.context().values);
    if (call) {
        document.vrstaProdaje = call->order.vrstaProdaje;
        document.enota = call->order.enota;
        document.oznakaDokumenta = call->order.oznakaDokumenta;
        document.vrstaPrometa = call->order.vrstaPrometa;
    }
    const delivery::NoteContext context = delivery::NoteContext::of(document, shell::globals());
    const platform::ClockValue now = platform::clockNow();
    if (delivery::primeNoteHeader(dok, context, delivery::FiscalMarks::of(shell::globals()), now) != Status::Ok)
        return;  // the layer said why; OK then reports the missing record
    Record& o = order(form);
    o.setInteger(u"URADOKUMENTA", now);
    o.setDay(u"DATUMDOBAVNICE", platform::today() + headerform::kDeliveryDays);
    for (const char16_t* label : {u"SFPRODAJ", u"SFPARTN"})
        form.record(label).clear();
    showOrder(form);
}

void headerFieldSelected(FormController& form, int index)
{
    if (form.field(index).use == u"DOK:DATUMDOKUMENTA" && order(form).day(u"DATUMDOKUMENTA") < 10)
        form.propose(index, std::int64_t{platform::today()});
}

// --- saving ------------------------------------------------------------------------------

// The order's lines take the header's new date; false after the message naming the line
// that could not.
bool datesToLines(FormController& form, platform::DayNumber date)
{
    FileAccess& lines = *form.file(u"DOKPROME");
    const OrderId id = OrderId::of(order(form));
    lines.record().clear();
    id.setInto(lines.record());
    std::vector<std::int64_t> numbers;
    Status s = lines.setRange(u"DOKPROME:ENOTASTEVILKAKLJUC", 5);
    while (s == Status::Ok && (s = lines.next(Report::Quiet)) == Status::Ok)
        numbers.push_back(lines.record().integer(u"POSTAVKADOKUMENTA"));
    const auto failed = [&](std::int64_t number) {
        const auto& e = lines.lastError();
        warn(form,
             QStringLiteral(" Spremenili ste datum dokumenta.|| Program je skušal spremeniti datum| tudi na postavkah, "
                            "a je naletel na težavo.|| Oznaka napake: ") +
                 QString::number(e.code) + QStringLiteral(" - ") + e.text + QStringLiteral("|| Postavka: ") +
                 QString::number(number) + QStringLiteral("| Izdelek: ") + lines.record().text(u"EAN").trimmed() +
                 QStringLiteral(" - ") + lines.record().text(u"NAZIV").trimmed(),
             headerform::kLineDateTitle, platform::MessageIcon::Exclamation);
        return false;
    };
    if (s != Status::NotFound)
        return failed(0);
    for (const std::int64_t number : numbers) {
        lines.record().clear();
        id.setInto(lines.record());
        lines.record().setInteger(u"POSTAVKADOKUMENTA", number);
        if (lines.fetch(u"DOKPROME:ENOTASTEVILKAKLJUC", Report::Quiet) != Status::Ok)
            return failed(number);
        lines.record().setDay(u"DATUMDOKUMENTA", date);
        if (lines.update(platform::data::OnChanged::KeepBuffer, Report::Quiet) != Status::Ok)
            return failed(number);
    }
    return true;
}

// Header and lines in one transaction when the date changed.
bool writing(FormController& form, FormWrite what, const std::function<bool()>& write)
{
    const platform::DayNumber date = order(form).day(u"DATUMDOKUMENTA");
    if (what != FormWrite::Change || date == form.state().value(kDateAtOpening).toLongLong())
        return write();
    DataContext::Transaction tx(form.context().data());
    if (!tx.ok())
        return write();  // the layer's own write reports why it cannot begin either
    if (!write())
        return false;
    if (!datesToLines(form, date)) {
        tx.rollback();
        return false;
    }
    if (!tx.commit())
        return false;
    form.state()[kDateAtOpening] = qlonglong{date};
    return true;
}

std::vector<FormField> headerFields()
{
    return {
        // "  &GLAVA DOKUMENTA  "
        shownField("DOK:ENOTA", "Skladišče:", "@n_6B"),
        shownField("SFENOTE:NAZIV", {}, "@s30"),
        shownField(kHeaderTipSkladisca, {}, "@s1"),
        shownField("DOK:VRSTAPROMETA", "Vrsta prometa:", "@n2"),
        shownField("SFVRPROM:OPISPROMETA", {}, "@s40"),
        shownField("SFVRPROM:NAZIVDOKUMENTA", "Naziv dokumenta:", "@s40"),
        entryField("DOK:STEVILKADOKUMENTA", "Številka in datum naročilnice:", "@n_8B")
            .withTip("Številka dokumenta - nabave, račun")
            .withMsg("Številka dokumenta")
            .asRequired("Številka dokumenta", "DOK:StevilkaDokumenta")
            .asReadOnly(),
        entryField("DOK:DATUMDOKUMENTA", {}, "@d06.b")
            .withTip("Datum izdelave dokumenta - uporabite lahko smerne puščice  - [F6] koledar")
            .withMsg("Datum prometa")
            .asRequired("Datum prometa", "DOK:DatumDokumenta")
            .checkedBy(dateAccepted),
        entryField("SFPRODAJ:IME", "Dokument izdelal(a):", "@s30")
            .withTip("Kdo je vnesel podatke o dokumentu")
            .withLookup(codelists::salesRepLookup(QStringLiteral("DOK:REFERENT"))),
        shownField("DOK:REFERENT", {}, "@n_5B").checkedBy(authorAccepted),
        entryField("SFPARTN:NAZIV", "Dobavitelj:", "@s40")
            .withTip("Dobavitelj blaga (iz šifranta)")
            .withMsg("Uporabite smerne puščice gor, dol, Alt_dol")
            .asRequired("Naziv", "SFPARTN:Naziv")
            .withLookup({.codeField = QStringLiteral("SFPARTN:SIFRA"),
                         .nameField = QStringLiteral("SFPARTN:NAZIV"),
                         .target = QStringLiteral("DOK:PARTNER"),
                         .codeKey = QStringLiteral("SFPARTN:SIFRAKLJUC"),
                         .nameKey = QStringLiteral("SFPARTN:NAZIVKLJUC"),
                         .picker = partners::BrowseSFPARTN}),
        shownField("DOK:PARTNER", {}, "@n_8B").checkedBy(supplierAccepted),
        shownField("SFPARTN:SIFRA", "Šifra:", "@n_8B"),
        entryField("DOK:DATUMDOBAVNICE", "Predviden datum dobave:", "@d06.b").checkedBy(deliveryDateAccepted),
        shownField("SFPARTN:NASLOV", "Naslov:", "@s40"),
        shownField(kKraj, "Kraj:", "@s30"),
        // "  &OPOMBE "
        entryField("DOK:OPOMBEDOKUMENTA1", "Opombe naročila:", "@s140")
            .withTip("Opombe dokumenta (prevzema ali izdaje)")
            .onPage(1),
        entryField("DOK:OPOMBEDOKUMENTA2", {}, "@s140").withTip("Druga vrstica opomb").onPage(1),
        entryField("DOK:OPOMBEDOKUMENTA3", {}, "@s140").withTip("Tretja vrstica opomb").onPage(1),
        entryField("DOK:SIFRABESEDILA", "Šifra besedila:", "@n3B")
            .checkedBy(noteAccepted)
            .withButton(QStringLiteral("..."), [](FormController& form, int) { pickNote(form); })
            .onPage(1),
        shownField(kOpomba, {}, "@s140").onPage(1),
        shownField("SFOPOMBE:VRSTICA2", {}, "@s140").onPage(1),
        shownField("SFOPOMBE:VRSTICA3", {}, "@s140").onPage(1),
        shownField("SFOPOMBE:VRSTICA4", {}, "@s140").onPage(1),
    };
}

// The order of a change or view read anew into the DOKUMENT buffer.
bool readHeaderOrder(WindowContext& context, FileAccess& dok)
{
    const auto call = OrderCall::from(context.values);
    OrderId id = call ? call->order : OrderId::of(dok.record());
    dok.record().clear();
    id.setInto(dok.record());
    return dok.fetch(u"DOK:ENOTASTEVILKAKLJUC", Report::Quiet) == Status::Ok;
}

}  // namespace

const FormDeclaration& updateDOKUMENTNarociloForm()
{
    static const FormDeclaration form = [] {
        FormDeclaration d;
        d.procedure = headerform::kProcedure;
        d.file = QStringLiteral("DOKUMENT");
        d.otherFiles = {QStringLiteral("DOKPROME"), QStringLiteral("SFENOTE"), QStringLiteral("SFVRPROM"),
                        QStringLiteral("SFPRODAJ"), QStringLiteral("SFPARTN"), QStringLiteral("SFPTT"),
                        QStringLiteral("SFOPOMBE")};
        d.title = headerform::kTitle;
        d.pages = {QStringLiteral("  &GLAVA DOKUMENTA  "), QStringLiteral("  &OPOMBE ")};
        d.modes.view = QStringLiteral("Vpogled zapisa");
        d.modes.insert = QStringLiteral("Dodajanje zapisa");
        d.modes.change = QStringLiteral("Spreminjanje zapisa");
        d.fields = headerFields();
        for (int i = 0; i < int(d.fields.size()); ++i)
            if (d.fields[std::size_t(i)].use == u"DOK:DATUMDOKUMENTA")
                d.firstField = i;
        d.opening = headerOpening;
        d.prime = prime;
        d.fieldSelected = headerFieldSelected;
        d.writing = writing;
        return d;
    }();
    return form;
}

void UpdateDOKUMENTNarocilo(WindowContext& context, Request request, Continuation done)
{
    const auto answer = [&context, &done](Response r) {
        context.odzivOkna = r;
        if (done)
            done(r);
    };
    if (request == Request::Delete) {
        // Orders are never deleted through this form.
        platform::showMessage(QStringLiteral("Invalid Request"),
                              QStringLiteral("This form cannot be used to delete a record"),
                              platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1, context.window);
        answer(Response::Cancelled);
        return;
    }
    context.zahtevaOkna = request;
    if (request == Request::Insert) {
        openForm(updateDOKUMENTNarociloForm(), context, request, std::move(done));
        return;
    }
    FileAccess& dok = *context.data().file(u"DOKUMENT");
    if (dok.open() != Status::Ok) {
        answer(Response::Cancelled);
        return;
    }
    const auto closeAnd = [&dok](Continuation then) {
        return [&dok, then = std::move(then)](Response r) {
            (void)dok.close(Report::Quiet);
            if (then)
                then(r);
        };
    };
    if (!readHeaderOrder(context, dok)) {
        (void)platform::data::showFileMessage(platform::data::FileMessage::RecordChanged, {dok.name(), {}, {}, {}});
        closeAnd(answer)(Response::Cancelled);
        return;
    }
    openForm(updateDOKUMENTNarociloForm(), context, request, closeAnd(std::move(done)));
}

void installOrderHeaderForm()
{
    shell::installWindowProcedure(headerform::kProcedure, UpdateDOKUMENTNarocilo);
}

}  // namespace orders
