#include "proforma/proformaheaderform.h"

#include <QApplication>

#include "codelists/salesreps.h"
#include "delivery/documentcontext.h"
#include "delivery/numbering.h"
#include "partners/partnerlist.h"
#include "platform/core/picture.h"
#include "platform/data/context.h"
#include "platform/data/filerelations.h"
#include "platform/services/messages.h"
#include "platform/ui/calendarpopup.h"
#include "platform/ui/formpieces.h"
#include "proforma/headerdates.h"
#include "proforma/proformalist.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace proforma {

using namespace platform::ui;
using namespace headerform;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

namespace {

// Form variables.
const QString kTipSkladisca = QStringLiteral("LOC:TIPSKLADISCA");
const QString kKraj = QStringLiteral("LOC:KRAJ");
const QString kNacinPlacila = QStringLiteral("LOC:NACINPLACILA");
// What the form keeps in its state.
const QString kDateAtOpening = QStringLiteral("dateAtOpening");

Record& header(FormController& form)
{
    return form.file().record();
}

bool isAdvance(const FormController& form)
{
    return form.declaration().procedure == headerform::kAdvanceProcedure;
}

void say(FormController& form, const QString& title, const QString& text, const QString& button)
{
    platform::showMessage(title, text, platform::MessageIcon::Exclamation, {button}, 1, form.context().window);
}

// The answer of a refused field: the focus back on it.
bool refuse(FormController& form, const char16_t* field)
{
    form.setFocus(form.fieldIndex(QStringView(field)));
    return false;
}

bool readByCode(FormController& form, const char16_t* label, QStringView key, std::int64_t code)
{
    FileAccess& f = *form.file(label);
    if (code == 0) {
        f.record().clear();
        return false;
    }
    return shell::fetchOrClear(f, key, [code](Record& r) { r.setInteger(u"SIFRA", code); });
}

// LOC:KRAJ: the customer's post number, a blank and the post's name; a single blank
// without a post office.
void showTown(FormController& form)
{
    const Record& partner = form.record(u"SFPARTN");
    FileAccess& posts = *form.file(u"SFPTT");
    QString town = QStringLiteral(" ");
    if (shell::fetchOrClear(posts, u"SFPTT:STEVILKAKLJUC", [&](Record& r) {
            r.setText(u"OZNAKADRZAVE", partner.text(u"DRZAVA").trimmed());
            r.setText(u"POSTNASTEVILKA", partner.text(u"POSTNASTEVILKA").trimmed());
        }))
        town = posts.record().text(u"POSTNASTEVILKA").trimmed() + u' ' + posts.record().text(u"NAZIVPOSTE").trimmed();
    form.state()[kKraj] = town;
}

// The customer chosen (or emptied): town and address lines; the partner record is
// never written back.
bool customerAccepted(FormController& form)
{
    if (!readByCode(form, u"SFPARTN", u"SFPARTN:SIFRAKLJUC", header(form).integer(u"PARTNER"))) {
        Record& p = form.record(u"SFPARTN");
        for (const char16_t* f : {u"KRAJ", u"NASLOV", u"TELEFON", u"EMAIL"})
            p.setText(QStringView(f), QString());
    }
    showTown(form);
    form.redisplay();
    return true;
}

bool salesRepAccepted(FormController& form)
{
    readByCode(form, u"SFPRODAJ", u"SFPRODAJ:SIFRAKLJUC", header(form).integer(u"REFERENT"));
    return true;
}

void pickDate(FormController& form, int index)
{
    auto alive = form.weak_from_this();
    openCalendarPopup(form.context().window, form.text(index), platform::Picture::parse(form.field(index).picture),
                      [alive, index](const QString& text) {
                          if (auto f = alive.lock(); f && f->isOpen() && !text.isEmpty()) {
                              f->setText(index, text);
                              f->markChanged(index);
                              f->redisplay();
                          }
                      });
}

// --- the dates -----------------------------------------------------------------------

// The document date: after today, or on or before the last monthly closing, is refused
// (also while the form confirms every field).
bool dateAccepted(FormController& form)
{
    const platform::DayNumber date = header(form).day(u"DATUMDOKUMENTA");
    const bool advance = isAdvance(form);
    const QString button = advance ? QStringLiteral("Zapri") : QStringLiteral("OK");
    const QString refusal =
        documentDateRefusal(date, platform::today(), shell::globals().DatumZakljuceneMesecneObdelave, advance);
    if (!refusal.isEmpty()) {
        QApplication::beep();
        say(form, kWarningTitle, refusal, button);
        return refuse(form, u"DOK:DATUMDOKUMENTA");
    }
    return true;
}

bool prepaymentDateAccepted(FormController& form)
{
    const Record& h = header(form);
    const platform::DayNumber date = h.day(u"STEVILKADN");
    const platform::DayNumber document = h.day(u"DATUMDOKUMENTA");
    if (const QString refusal = prepaymentDateRefusal(date, platform::today()); !refusal.isEmpty()) {
        say(form, kWarningTitle, refusal, QStringLiteral("Zapri"));
        return refuse(form, u"DOK:STEVILKADN");
    }
    if (!isAdvance(form)) {
        if (date > 10 && date < document)
            say(form, kPossibleErrorTitle, kPrepaymentBeforeDocument, QStringLiteral("Zapri"));
        return true;
    }
    if (form.acceptingAll())
        return true;
    if (date > document)
        say(form, kPossibleErrorTitle, kPrepaymentAfterAdvance, QStringLiteral("Zapri"));
    else if (date > 10 && date < h.day(u"DATUMDOBAVNICE"))
        say(form, kPossibleErrorTitle, kPrepaymentBeforeOrder, QStringLiteral("Zapri"));
    return true;
}

bool orderDateAccepted(FormController& form)
{
    if (form.acceptingAll())
        return true;
    const platform::DayNumber order = header(form).day(u"DATUMDOBAVNICE");
    if (order > platform::today()) {
        say(form, kPossibleDateErrorTitle, kOrderDateFuture, QStringLiteral("Zapri"));
        return refuse(form, u"DOK:DATUMDOBAVNICE");
    }
    if (header(form).day(u"DATUMDOKUMENTA") < order) {
        say(form, kPossibleDateErrorTitle, kOrderAfterDocument, QStringLiteral("Zapri"));
        return refuse(form, u"DOK:DATUMDOBAVNICE");
    }
    return true;
}

bool serviceDateAccepted(FormController& form)
{
    if (!form.acceptingAll()) {
        const platform::DayNumber date = header(form).day(u"DATUMSTORITVE");
        if (date > 0 && date < platform::today())
            say(form, kPossibleDateErrorTitle, kServiceDatePast, QStringLiteral("Zapri"));
    }
    return true;
}

// --- opening ---------------------------------------------------------------------------

void showHeader(FormController& form)
{
    Record& h = header(form);
    readByCode(form, u"SFPRODAJ", u"SFPRODAJ:SIFRAKLJUC", h.integer(u"REFERENT"));
    customerAccepted(form);
    shell::fetchOrClear(*form.file(u"SFENOTE"), u"SFENOTE:ENOTAKLJUC",
                        [&h](Record& r) { r.setInteger(u"ENOTA", h.integer(u"ENOTA")); });
    form.state()[kTipSkladisca] = form.record(u"SFENOTE").text(u"TIP");
    shell::fetchOrClear(*form.file(u"SFVRPROM"), u"SFVRPROM:PRIMARYKEY", [&h](Record& r) {
        r.setText(u"VRSTAPRODAJE", h.text(u"VRSTAPRODAJE"));
        r.setText(u"OZNAKADOKUMENTA", h.text(u"OZNAKADOKUMENTA"));
        r.setInteger(u"VRSTAPROMETA", h.integer(u"VRSTAPROMETA"));
    });
    const QString way = h.text(u"NACINPLACILA").trimmed();
    form.state()[kNacinPlacila] = way.isEmpty() ? QStringLiteral("B") : way;
    form.state()[kDateAtOpening] = qlonglong{h.day(u"DATUMDOKUMENTA")};
    // The answer the list compares after the form: the total as the form found it.
    if (!isAdvance(form))
        form.context().values[handkey::PopustDokumentaPrej] =
            QString::fromStdString(h.decimal(u"POPUSTODSTOTEK").normalized().toString());
}

void headerOpening(FormController& form)
{
    if (form.request() != Request::Insert)
        showHeader(form);
}

void prime(FormController& form)
{
    FileAccess& dok = form.file();
    if (dok.isReserved())
        (void)dok.cancelReserved();  // primed again below, with the header's own values
    const delivery::NoteContext context =
        delivery::NoteContext::of(shell::DocumentContext::from(form.context().values), shell::globals());
    delivery::FiscalMarks marks = delivery::FiscalMarks::of(shell::globals());
    marks.prostor = marks.prostor.left(10);
    marks.naprava = marks.naprava.left(10);
    if (delivery::primeNoteHeader(dok, context, marks, platform::clockNow()) != Status::Ok)
        return;  // the layer said why; OK then reports the missing record
    Record& h = header(form);
    h.setText(u"NACINPLACILA", isAdvance(form) ? QStringLiteral("B") : QStringLiteral("N"));
    h.setInteger(u"STEVILKADN", 0);
    for (const char16_t* label : {u"SFPRODAJ", u"SFPARTN"})
        form.record(label).clear();
    showHeader(form);
}

// --- focus and saving --------------------------------------------------------------------

void headerFieldSelected(FormController& form, int index)
{
    const QString& use = form.field(index).use;
    Record& h = header(form);
    if (use == u"DOK:DATUMDOKUMENTA") {
        if (h.day(u"DATUMDOKUMENTA") < 10)
            form.propose(index, std::int64_t{platform::today()});
    } else if (use == u"DOK:DATUMVALUTEPREJETEGARACUNA") {
        if (form.request() == Request::Insert && h.day(u"DATUMVALUTEPREJETEGARACUNA") == 0) {
            const int days = shell::globals().DniValuteFirme != 0 ? shell::globals().DniValuteFirme : 8;
            form.propose(index, std::int64_t{h.day(u"DATUMDOKUMENTA") + days});
        }
    }
}

bool beforeWrite(FormController& form)
{
    Record& h = header(form);
    if (isAdvance(form)) {
        if (h.day(u"STEVILKADN") == 0) {
            say(form, kWarningTitle, kPrepaymentDateMissing, QStringLiteral("Zapri"));
            return refuse(form, u"DOK:STEVILKADN");
        }
    } else {
        const bool amount = !h.decimal(u"TECAJVALUTE").isZero();
        const bool date = h.day(u"STEVILKADN") != 0;
        if (amount && !date) {
            say(form, kWarningTitle, kPrepaymentDateMissing, QStringLiteral("Zapri"));
            return refuse(form, u"DOK:STEVILKADN");
        }
        if (date && !amount) {
            say(form, kWarningTitle, kPrepaymentAmountMissing, QStringLiteral("Zapri"));
            return refuse(form, u"DOK:TECAJVALUTE");
        }
    }
    h.setText(u"NACINPLACILA", form.state().value(kNacinPlacila).toString());
    return true;
}

bool writing(FormController& form, FormWrite what, const std::function<bool()>& write)
{
    const platform::DayNumber date = header(form).day(u"DATUMDOKUMENTA");
    if (what != FormWrite::Change || date == form.state().value(kDateAtOpening).toLongLong())
        return write();
    DataContext::Transaction tx(form.context().data());
    if (!tx.ok())
        return write();  // the layer's own write reports why it cannot begin either
    if (!write())
        return false;
    const auto failure = carryDateToLines(*form.file(u"DOKPROME"), DocumentId::of(header(form)), date);
    if (failure) {
        tx.rollback();
        platform::showMessage(kDateCarryTitle, dateCarryText(*failure), platform::MessageIcon::Exclamation,
                              {QStringLiteral("OK")}, 1, form.context().window);
        return false;
    }
    return tx.commit();
}

void afterWrite(FormController& form)
{
    handDocument(form.context().values, DocumentId::of(header(form)));
    form.state()[kDateAtOpening] = qlonglong{header(form).day(u"DATUMDOKUMENTA")};
}

LookupDeclaration customerLookup()
{
    return {.codeField = QStringLiteral("SFPARTN:SIFRA"),
            .nameField = QStringLiteral("SFPARTN:NAZIV"),
            .target = QStringLiteral("DOK:PARTNER"),
            .codeKey = QStringLiteral("SFPARTN:SIFRAKLJUC"),
            .nameKey = QStringLiteral("SFPARTN:NAZIVKLJUC"),
            .picker = partners::BrowseSFPARTN};
}

std::vector<FormField> fields(bool advance)
{
    std::vector<FormField> f;
    f.push_back(shownField("DOK:ENOTA", "Skladišče:", "@n6B"));
    f.push_back(shownField("SFENOTE:NAZIV", {}, "@s60"));
    f.push_back(shownField(kTipSkladisca, {}, "@s1"));
    f.push_back(shownField("DOK:VRSTAPROMETA", "Vrsta prometa:", "@n2B"));
    f.push_back(shownField("SFVRPROM:OPISPROMETA", {}, "@s40"));
    f.push_back(shownField("SFVRPROM:NAZIVDOKUMENTA", "Naziv dokumenta:", "@s40"));
    // The number is the one the data layer gave the new header.
    f.push_back(entryField("DOK:STEVILKADOKUMENTA",
                           advance ? "Številka in datum avansnega računa:" : "Številka in datum dokumenta:",
                           advance ? "@n_12B" : "@n_8B")
                    .asRequired("Številka dokumenta", "DOK:StevilkaDokumenta")
                    .shownOnly());
    f.push_back(entryField("DOK:DATUMDOKUMENTA", {}, "@d06.b")
                    .asRequired("Datum prometa", "DOK:DatumDokumenta")
                    .checkedBy(dateAccepted)
                    .withRecall());
    if (!advance) {
        f.push_back(entryField("DOK:DATUMVALUTEPREJETEGARACUNA", "Predračun velja do dne:", "@d06.b")
                        .asRequired("Datum valute računa", "DOK:DatumValutePrejetegaRacuna")
                        .withButton(QStringLiteral("Koledar"), pickDate, QStringLiteral("Koledar"),
                                    &FormController::isEditing));
        f.push_back(entryField("DOK:POPUSTODSTOTEK", "Skupni popust:", "@n-7`2~ % ~B"));
    } else {
        f.push_back(entryField("DOK:STEVILKADOBAVNICE", "Številka in datum naročila:", "@s20"));
        f.push_back(entryField("DOK:DATUMDOBAVNICE", {}, "@d06.b")
                        .asRequired("Datum prejete dobavnice", "DOK:DatumDobavnice")
                        .checkedBy(orderDateAccepted));
    }
    f.push_back(lookupEntryField("SFPRODAJ:IME", "Dokument izdelal(a):", "@s30",
                                 codelists::salesRepLookup(QStringLiteral("DOK:REFERENT"))));
    f.push_back(shownField("DOK:REFERENT", {}, "@n_5B").checkedBy(salesRepAccepted));
    f.push_back(
        lookupEntryField("SFPARTN:NAZIV", "Kupec:", "@s40", customerLookup()).asRequired("Naziv", "SFPARTN:Naziv"));
    f.push_back(shownField("DOK:PARTNER", {}, "@n_8B").checkedBy(customerAccepted));
    if (advance) {
        f.push_back(shownField("SFPARTN:NASLOV", "Naslov:", "@s40"));
        f.push_back(shownField(kKraj, "Kraj:", "@s30"));
        f.push_back(entryField("DOK:PREVZEL", "Kontaktna oseba:", "@s20"));
        f.push_back(radioField(kNacinPlacila, " NAČIN (pred)PLAČILA",
                               {{QStringLiteral(" Gotovinsko"), QStringLiteral("G")},
                                {QStringLiteral("  Brezgotovinsko"), QStringLiteral("B")}}));
        f.push_back(
            entryField("DOK:STEVILKADN", "Datum prejema predplačila:", "@D6.B").checkedBy(prepaymentDateAccepted));
        f.push_back(
            entryField("DOK:KRAJOPRAVLJENESTORITVE", "Predviden kraj  . . . . in datum opravljanja storitve", "@s60")
                .withTip("Za potrebe obrnjene davčne obveznosti"));
        f.push_back(entryField("DOK:DATUMSTORITVE", {}, "@d06.B")
                        .asRequired("Datum storitve", "DOK:DatumStoritve")
                        .checkedBy(serviceDateAccepted));
        f.push_back(entryField("DOK:OPOMBEDOKUMENTA1", "Opombe:", "@s140"));
        return f;
    }
    f.push_back(shownField(kKraj, "Kraj:", "@s30"));
    f.push_back(entryField("DOK:IZDAL", "Izdal(a) / predal(a):", "@s20"));
    f.push_back(shownField("SFPARTN:NASLOV", " Naslov:", "@s40"));
    f.push_back(shownField("SFPARTN:TELEFON", "Telefon:", "@s30"));
    f.push_back(shownField("SFPARTN:EMAIL", "E-pošta:", "@s40"));
    f.push_back(entryField("DOK:TECAJVALUTE", "PREDPLAČILO:", "@N-11`2B").skippedByTab());
    f.push_back(radioField(kNacinPlacila, " NAČIN (pred)PLAČILA",
                           {{QStringLiteral(" Gotovina"), QStringLiteral("G")},
                            {QStringLiteral("  Brezgotovinsko"), QStringLiteral("B")}}));
    f.push_back(entryField("DOK:STEVILKADN", "DATUM PREDPLAČILA:", "@D6.B").checkedBy(prepaymentDateAccepted));
    f.push_back(entryField("DOK:OPOMBEDOKUMENTA1", "Opombe :", "@s140").onPage(1));
    f.push_back(entryField("DOK:OPOMBEDOKUMENTA2", {}, "@s140").onPage(1));
    f.push_back(entryField("DOK:OPOMBEDOKUMENTA3", {}, "@s140").onPage(1));
    return f;
}

FormDeclaration headerDeclaration(bool advance)
{
    FormDeclaration d;
    d.procedure = advance ? headerform::kAdvanceProcedure : headerform::kProcedure;
    d.file = QStringLiteral("DOKUMENT");
    d.otherFiles = {QStringLiteral("DOKPROME"), QStringLiteral("SFENOTE"), QStringLiteral("SFVRPROM"),
                    QStringLiteral("SFPRODAJ"), QStringLiteral("SFPARTN"), QStringLiteral("SFPTT")};
    d.title =
        advance ? QStringLiteral("   AŽURIRANJE  AVANSNEGA RAČUNA ") : QStringLiteral("   AŽURIRANJE  PREDRAČUNA");
    d.pages = {QStringLiteral("  &GLAVA DOKUMENTA  ")};
    if (!advance)
        d.pages.push_back(QStringLiteral("  &OPOMBE DOKUMENTA  "));
    d.modes.view = QStringLiteral("Vpogled zapisa");
    d.modes.insert = QStringLiteral("Dodajanje zapisa");
    d.modes.change = QStringLiteral("Spreminjanje zapisa");
    d.fields = fields(advance);
    for (int i = 0; i < int(d.fields.size()); ++i)
        if (d.fields[std::size_t(i)].use == u"DOK:DATUMDOKUMENTA")
            d.firstField = i;
    d.opening = headerOpening;
    d.prime = prime;
    d.fieldSelected = headerFieldSelected;
    d.beforeWrite = beforeWrite;
    d.writing = writing;
    d.afterWrite = afterWrite;
    return d;
}

// The header of a change, view or delete request, handed by value, read anew.
bool readHeader(WindowContext& context, FileAccess& dok)
{
    const std::optional<DocumentId> id = handedDocument(context.values);
    if (!id)
        return false;
    dok.record().clear();
    id->setInto(dok.record());
    return dok.fetch(u"DOK:ENOTASTEVILKAKLJUC", Report::Quiet) == Status::Ok;
}

void runHeaderForm(const FormDeclaration& form, WindowContext& context, Request request, Continuation done)
{
    const auto answer = [&context](const Continuation& then, Response r) {
        context.odzivOkna = r;
        if (then)
            then(r);
    };
    context.zahtevaOkna = request;
    if (request == Request::Insert) {
        context.values.remove(handkey::StevilkaDokumenta);
        openForm(form, context, request, std::move(done));
        return;
    }
    FileAccess& dok = *context.data().file(u"DOKUMENT");
    if (dok.open() != Status::Ok) {
        answer(done, Response::Cancelled);
        return;
    }
    if (!readHeader(context, dok)) {
        (void)platform::data::showFileMessage(platform::data::FileMessage::RecordChanged, {dok.name(), {}, {}, {}});
        (void)dok.close(Report::Quiet);
        answer(done, Response::Cancelled);
        return;
    }
    if (request == Request::Delete) {
        // The header with its lines and their serial numbers, in one transaction.
        const bool deleted = context.data().relations(u"DOKUMENT")->remove(platform::data::Confirm::Ask) == Status::Ok;
        (void)dok.close(Report::Quiet);
        answer(done, deleted ? Response::Completed : Response::Cancelled);
        return;
    }
    openForm(form, context, request, [&dok, done = std::move(done)](Response r) {
        (void)dok.close(Report::Quiet);
        if (done)
            done(r);
    });
}

}  // namespace

const FormDeclaration& updateDOKUMENTpredracunForm()
{
    static const FormDeclaration form = headerDeclaration(false);
    return form;
}

const FormDeclaration& updateDOKavansniRacunForm()
{
    static const FormDeclaration form = headerDeclaration(true);
    return form;
}

void UpdateDOKUMENTpredracun(WindowContext& context, Request request, Continuation done)
{
    runHeaderForm(updateDOKUMENTpredracunForm(), context, request, std::move(done));
}

void UpdateDOKavansniRacun(WindowContext& context, Request request, Continuation done)
{
    runHeaderForm(updateDOKavansniRacunForm(), context, request, std::move(done));
}

void installHeaderForms()
{
    shell::installWindowProcedure(headerform::kProcedure, UpdateDOKUMENTpredracun);
    shell::installWindowProcedure(headerform::kAdvanceProcedure, UpdateDOKavansniRacun);
}

}  // namespace proforma
