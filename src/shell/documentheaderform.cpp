/*
 * Supplies the shared parts from which header forms over DOKUMENT are declared, filled, written
 * and called. runHeaderForm reads the header into the DOKUMENT buffer, lets the family admit or
 * refuse the request, and then deletes the header or opens the form. The reading functions use
 * codes in the header to fill the buffers of the code files, and clear a buffer when its read
 * fails so that no stale name stays on screen. Values that belong to no file travel in the form's
 * state, among them the date at opening, which has to be remembered before
 * writeHeaderWithLineDates can tell whether a change moved it.
 */
#include "shell/documentheaderform.h"

#include <iterator>

#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/filemessages.h"
#include "platform/services/messages.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace shell {

using namespace platform::ui;
namespace data = platform::data;
using data::FileAccess;
using data::Record;
using data::Report;
using data::Status;

// This is the live buffer and not a copy: a field set through it is changed in the form's own
// record.
Record& formHeader(FormController& form)
{
    return form.file().record();
}

namespace {
const QString kTipSkladisca = QStringLiteral("LOC:TIPSKLADISCA");
const QString kDateAtOpening = QStringLiteral("dateAtOpening");  // the header's date as the form opened it
const QString kHeaderPage = QStringLiteral("  &GLAVA DOKUMENTA  ");
}  // namespace

// --- the declaration -----------------------------------------------------------------

FormDeclaration headerForm(FormDeclaration family, QStringView firstField)
{
    FormDeclaration d = std::move(family);
    d.file = QStringLiteral("DOKUMENT");
    QStringList files = {QStringLiteral("DOKPROME"), QStringLiteral("SFENOTE"), QStringLiteral("SFVRPROM"),
                         QStringLiteral("SFPRODAJ"), QStringLiteral("SFPARTN"), QStringLiteral("SFPTT")};
    // The shared files and the header's tab go in front of the family's own, so the family's first
    // tab becomes the second one of the form.
    d.otherFiles = files + d.otherFiles;
    d.pages.prepend(kHeaderPage);
    d.modes.view = QStringLiteral("Vpogled zapisa");
    d.modes.insert = QStringLiteral("Dodajanje zapisa");
    d.modes.change = QStringLiteral("Spreminjanje zapisa");
    // The loop does not stop at a match, so the last of several fields with the same use wins.
    // Without a match the family's own firstField stays.
    for (int i = 0; i < int(d.fields.size()); ++i)
        if (d.fields[std::size_t(i)].use == firstField)
            d.firstField = i;
    return d;
}

std::vector<FormField> headerStripFields(const HeaderStrip& strip)
{
    // A field stands beside the previous one only if both its row and the strip allow it. A null
    // checkerPrompt keeps a field out of the required check even when the strip is required, as
    // for the warehouse type.
    const auto shown = [&strip](QString use, QString prompt, QString picture, bool beside, const char* checkerPrompt,
                                const char* checkerName) {
        FormField f = shownField(std::move(use), std::move(prompt), std::move(picture));
        f.beside = beside && strip.beside;
        if (strip.required && checkerPrompt)
            f = std::move(f).asRequired(QString::fromUtf8(checkerPrompt), QString::fromUtf8(checkerName));
        return f;
    };
    std::vector<FormField> fields;
    fields.push_back(shown(QStringLiteral("DOK:ENOTA"), QStringLiteral("Skladišče:"), strip.unitPicture, false,
                           "Skladišče", "DOK:Enota"));
    fields.push_back(shown(QStringLiteral("SFENOTE:NAZIV"), {}, strip.unitNamePicture, true, "Naziv", "SFENOTE:Naziv"));
    fields.push_back(shown(kTipSkladisca, {}, QStringLiteral("@s1"), true, nullptr, nullptr));
    fields.push_back(shown(QStringLiteral("DOK:VRSTAPROMETA"), QStringLiteral("Vrsta prometa:"), strip.kindPicture,
                           false, "Vrsta Prometa", "DOK:VrstaPrometa"));
    fields.push_back(shown(QStringLiteral("SFVRPROM:OPISPROMETA"), {}, QStringLiteral("@s40"), true, "Opis prometa",
                           "SFVRPROM:OpisPrometa"));
    fields.push_back(shown(QStringLiteral("SFVRPROM:NAZIVDOKUMENTA"),
                           strip.documentPrompt ? QStringLiteral("Naziv dokumenta:") : QString(),
                           QStringLiteral("@s40"), false, "Naziv dokumenta", "SFVRPROM:NazivDokumenta"));
    return fields;
}

std::vector<FormField> withHeaderStrip(const HeaderStrip& strip, std::vector<FormField> own)
{
    std::vector<FormField> fields = headerStripFields(strip);
    // Number and date come together: an empty numberPrompt leaves out the date too, even if
    // datePicture and dateCheck are set.
    if (!strip.numberPrompt.isEmpty()) {
        FormField number =
            entryField(QStringLiteral("DOK:STEVILKADOKUMENTA"), strip.numberPrompt, strip.numberPicture)
                .withTip(QStringLiteral("Številka dokumenta - nabave, račun"))
                .withMsg(QStringLiteral("Številka dokumenta"))
                .asRequired(QStringLiteral("Številka dokumenta"), QStringLiteral("DOK:StevilkaDokumenta"));
        if (strip.numberEntered)
            number.recall = true;
        else
            number.readOnly = true;
        fields.push_back(std::move(number));
        FormField date =
            entryField(QStringLiteral("DOK:DATUMDOKUMENTA"), {}, strip.datePicture)
                .withTip(QStringLiteral("Datum izdelave dokumenta - uporabite lahko smerne puščice  - [F6] koledar"))
                .withMsg(QStringLiteral("Datum prometa"))
                .asRequired(QStringLiteral("Datum prometa"), QStringLiteral("DOK:DatumDokumenta"))
                .checkedBy(strip.dateCheck);
        date.recall = strip.dateRecalled;
        fields.push_back(std::move(date));
    }
    // The family's fields follow six strip fields, or eight with number and date, so own[0] lands
    // at index 6 or 8. Code that needs a position should ask fieldIndex by name instead of
    // counting.
    std::move(own.begin(), own.end(), std::back_inserter(fields));
    return fields;
}

LookupDeclaration headerPartnerLookup(WindowProcedure picker)
{
    return {.codeField = QStringLiteral("SFPARTN:SIFRA"),
            .nameField = QStringLiteral("SFPARTN:NAZIV"),
            .target = QStringLiteral("DOK:PARTNER"),
            .codeKey = QStringLiteral("SFPARTN:SIFRAKLJUC"),
            .nameKey = QStringLiteral("SFPARTN:NAZIVKLJUC"),
            .picker = std::move(picker)};
}

FormField headerPartnerField(QString prompt, WindowProcedure picker)
{
    return entryField(QStringLiteral("SFPARTN:NAZIV"), std::move(prompt), QStringLiteral("@s40"))
        .asRequired(QStringLiteral("Naziv"), QStringLiteral("SFPARTN:Naziv"))
        .withLookup(headerPartnerLookup(std::move(picker)));
}

FormField headerAuthorField(LookupDeclaration salesReps)
{
    return entryField(QStringLiteral("SFPRODAJ:IME"), QStringLiteral("Dokument izdelal(a):"), QStringLiteral("@s30"))
        .withLookup(std::move(salesReps));
}

// --- what a header shows ---------------------------------------------------------------

namespace {

// The record of `file` by `key` whose components `setKey` puts into the cleared buffer,
// as platform::ui::lookUp reads it.
Lookup lookUpHeaderRecord(FormController& form, FileAccess& f, QStringView key, const std::function<void(Record&)>& setKey,
                Report report)
{
    // setKey fills only the key's components, so without the clear the other fields of the
    // previous record would stay in the buffer beside the new key.
    f.record().clear();
    setKey(f.record());
    const Status s = f.fetch(key, report);
    if (s == Status::Ok)
        return Lookup::Found;
    // Clears the key values as well, so a code that was not found does not look like a record that
    // was read.
    f.record().clear();
    if (s == Status::NotFound)
        return Lookup::NotFound;
    // Only a read that failed for another reason than a missing record is counted with the form;
    // NotFound is an ordinary answer that callers handle themselves.
    platform::ui::countLookupFailure(form);
    return Lookup::Failed;
}

}  // namespace

Lookup readCodeRecord(FormController& form, const char16_t* label, QStringView key, const char16_t* codeField,
                      std::int64_t code, Report report)
{
    // The pointer is used untested, so the label must name one of the form's declared files.
    FileAccess& f = *form.file(label);
    // Code 0 stands for nothing chosen. The file is not read, but its buffer is still emptied, so
    // the name of the code chosen before disappears.
    if (code == 0) {
        f.record().clear();
        return Lookup::NotFound;
    }
    return lookUpHeaderRecord(form, f, key, [&](Record& r) { r.setInteger(codeField, code); }, report);
}

Lookup readHeaderCode(FormController& form, const char16_t* label, QStringView key, const char16_t* codeField,
                      const char16_t* headerField, Report report)
{
    // The code is taken from the header at the moment of the call, so a newly typed or picked code
    // has to be stored there first.
    return readCodeRecord(form, label, key, codeField, formHeader(form).integer(headerField), report);
}

Lookup readHeaderPartner(FormController& form, Report report)
{
    return readHeaderCode(form, u"SFPARTN", u"SFPARTN:SIFRAKLJUC", u"SIFRA", u"PARTNER", report);
}

Lookup readHeaderAuthor(FormController& form, Report report)
{
    return readHeaderCode(form, u"SFPRODAJ", u"SFPRODAJ:SIFRAKLJUC", u"SIFRA", u"REFERENT", report);
}

bool headerAuthorAccepted(FormController& form)
{
    (void)readHeaderAuthor(form, Report::Quiet);  // only shown
    return true;
}

void showHeaderWarehouseAndKind(FormController& form)
{
    const Record& h = form.file().record();
    (void)readCodeRecord(form, u"SFENOTE", u"SFENOTE:ENOTAKLJUC", u"ENOTA", h.integer(u"ENOTA"), Report::Quiet);
    // Taken after the read above, whose failure clears the buffer; the type of a warehouse shown
    // earlier therefore does not linger in the state.
    form.state()[kTipSkladisca] = form.record(u"SFENOTE").text(u"TIP");
    (void)fetchOrClear(*form.file(u"SFVRPROM"), u"SFVRPROM:PRIMARYKEY", [&h](Record& r) {
        r.setText(u"VRSTAPRODAJE", h.text(u"VRSTAPRODAJE"));
        r.setText(u"OZNAKADOKUMENTA", h.text(u"OZNAKADOKUMENTA"));
        r.setInteger(u"VRSTAPROMETA", h.integer(u"VRSTAPROMETA"));
    });
}

void showPartnerTown(FormController& form, const TownText& text)
{
    const Record& partner = form.record(u"SFPARTN");
    FileAccess& posts = *form.file(u"SFPTT");
    // The key parts are trimmed only for families that look up any partner; for the others they go
    // into the key just as the partner record holds them.
    const auto keyText = [&text](const QString& t) { return text.anyPartner ? t.trimmed() : t; };
    // Both forms drop trailing blanks, but only trimming drops leading ones: " 1000 " is shown as
    // "1000" when trimmed and as " 1000" when clipped.
    const auto shown = [&text](const QString& t) { return text.clipped ? platform::clipped(t) : t.trimmed(); };
    QString town = text.none;
    // With partner code 0 and anyPartner off, the post file is not touched and its buffer keeps
    // its earlier content; only the text in the state becomes text.none. A post that is not found
    // gives the same text.
    if ((text.anyPartner || partner.integer(u"SIFRA") != 0) &&
        fetchOrClear(posts, u"SFPTT:STEVILKAKLJUC", [&](Record& r) {
            r.setText(u"OZNAKADRZAVE", keyText(partner.text(u"DRZAVA")));
            r.setText(u"POSTNASTEVILKA", keyText(partner.text(u"POSTNASTEVILKA")));
        }))
        town = shown(posts.record().text(u"POSTNASTEVILKA")) + u' ' + shown(posts.record().text(u"NAZIVPOSTE"));
    form.state()[headerform::kKraj] = town;
}

Lookup readHeaderText(FormController& form, Report report)
{
    const Record& h = form.file().record();
    // headerForm does not add SFOPOMBE to the files, so a family that shows the standard text has
    // to declare it among its own other files.
    FileAccess& texts = *form.file(u"SFOPOMBE");
    const std::int64_t code = h.integer(u"SIFRABESEDILA");
    if (code == 0) {
        texts.record().clear();
        return Lookup::NotFound;
    }
    return lookUpHeaderRecord(
        form, texts, u"SFOPOMBE:VRSTAPROMETAKLJUC",
        [&](Record& r) {
            // The key joins the kind with the text's code, so one code can name different texts
            // under different kinds. The header's kind must be in place before this read.
            r.setInteger(u"VRSTAPROMETA", h.integer(u"VRSTAPROMETA"));
            r.setInteger(u"SIFRAOPOMBE", code);
        },
        report);
}

void proposeHeaderDate(FormController& form, int index)
{
    // Day numbers up to 9 count as an empty date, and from 10 on the date is left alone. An
    // existing date is thus not replaced by today when the field is reached again.
    if (form.file().record().day(u"DATUMDOKUMENTA") < 10)
        form.propose(index, std::int64_t{platform::today()});
}

// --- pickers -------------------------------------------------------------------------

void takeChosenCode(FormController& form, QStringView headerField, QStringView label, QStringView codeField)
{
    // Must run while the picked record is still in the buffer of `label`; another read or clear of
    // that file first would store a different code.
    formHeader(form).setInteger(headerField, form.record(label).integer(codeField));
}

void takeChosenText(FormController& form)
{
    takeChosenCode(form, u"SIFRABESEDILA", u"SFOPOMBE", u"SIFRAOPOMBE");
}

void pickForField(FormController& form, const QString& field, const WindowProcedure& picker, FieldPick pick)
{
    // The answer can arrive after the form has closed. The callback therefore holds a weak
    // pointer, which does not keep the form alive, and also tests isOpen, since the object may
    // still exist when its window is done.
    picker(form.context(), Request::Select, [alive = form.weak_from_this(), field, pick = std::move(pick)](Response r) {
        const auto f = alive.lock();
        if (!f || !f->isOpen())
            return;
        // The field is carried by name and its index is looked up when the answer arrives.
        const int index = f->fieldIndex(field);
        if (r == Response::Completed) {
            pick.take(*f);
            f->redisplay();
            // The focus moves last, after the choice is stored and shown. A named focusAfter wins
            // over nextField; otherwise a pick from field 4 goes to 5 with nextField and stays on
            // 4 without it.
            f->setFocus(!pick.focusAfter.isEmpty() ? f->fieldIndex(pick.focusAfter) : index + (pick.nextField ? 1 : 0));
        } else {
            // Runs before redisplay, so whatever it puts back into the header or the buffers is
            // what the user sees.
            if (pick.left)
                pick.left(*f);
            f->redisplay();
            if (pick.leftOnButton)
                f->focusFieldButton(index);
            else
                f->setFocus(index);
        }
    });
}

bool codeFieldAccepted(FormController& form, std::int64_t code, const std::function<Lookup()>& read,
                       const std::function<void()>& clear, const std::function<void()>& pick)
{
    // An empty code is accepted without a read, and `clear` has to empty what the former code
    // showed.
    if (code == 0) {
        clear();
        return true;
    }
    const Lookup found = read();
    if (found == Lookup::Found)
        return true;
    if (found == Lookup::Failed)
        return false;  // told; the code is judged once it can be read
    if (form.acceptingAll())
        return false;  // an unknown code stays on its field
    // Nothing comes back from `pick`: the field is accepted whatever the user does there, so the
    // callbacks given to the picker must settle the code and the focus.
    pick();
    return true;
}

// --- the date of the lines -------------------------------------------------------------

void showLineDateFailure(const LineDateFailure& failure, QWidget* parent)
{
    platform::showMessage(headerform::kLineDateTitle, failure.text(), platform::MessageIcon::Exclamation,
                          {QStringLiteral("OK")}, 1, parent);
}

void rememberHeaderDate(FormController& form)
{
    // Stored as qlonglong because the state holds variants; headerDateAtOpening reads it back with
    // toLongLong.
    form.state()[kDateAtOpening] = qlonglong{form.file().record().day(u"DATUMDOKUMENTA")};
}

platform::DayNumber headerDateAtOpening(FormController& form)
{
    // If rememberHeaderDate was not called for this form, the missing value reads as 0, and any
    // other date in the header then counts as moved.
    return static_cast<platform::DayNumber>(form.state().value(kDateAtOpening).toLongLong());
}

bool writeHeaderWithLineDates(FormController& form, FormWrite what, const std::function<bool()>& write,
                              const HeaderDateWrite& way)
{
    const platform::DayNumber date = form.file().record().day(u"DATUMDOKUMENTA");
    // Inserts and changes that leave the date alone need no work on the lines. A header opened
    // with day 80000 takes this path if it still holds 80000, while 80001 goes on to the
    // transaction.
    if (what != FormWrite::Change || date == headerDateAtOpening(form))
        return write();
    // Opened before the header is written, so that the header and its lines are kept or dropped
    // together.
    data::DataContext::Transaction tx(form.context().data());
    if (!tx.ok()) {
        if (!way.refusedWithoutTransaction)
            return write();  // the layer's own write reports why it cannot begin either
        (void)data::showFileMessage(data::FileMessage::UpdateError,
                                    {form.file().name(), tx.error().errorText(), {}, {}});
        return false;
    }
    // The header is written first and the lines follow. If this write fails, the lines are not
    // touched and nothing is committed.
    if (!write())
        return false;
    if (const std::optional<LineDateFailure> failure = way.carry(form, date)) {
        // Rolled back before the message appears, so the transaction is not held open while the
        // user reads it.
        tx.rollback();
        showLineDateFailure(*failure, form.context().window);
        return false;
    }
    if (!tx.commit())
        return false;
    // Only after the commit: if the date were remembered earlier, a retry after a refused write
    // would look unmoved and would skip the lines.
    if (way.remembersNewDate)
        form.state()[kDateAtOpening] = qlonglong{date};
    return true;
}

std::function<bool(FormController&, FormWrite, const std::function<bool()>&)> headerDateWriting(HeaderDateWrite way)
{
    // The closure owns its `way`, so the hook can outlive the call that made it.
    return [way = std::move(way)](FormController& form, FormWrite what, const std::function<bool()>& write) {
        return writeHeaderWithLineDates(form, what, write, way);
    };
}

// --- the call --------------------------------------------------------------------------

bool fetchHeader(FileAccess& dok, const std::function<void(Record&)>& setKey)
{
    // The buffer is emptied before setKey runs, so setKey must not take the identity from this
    // same buffer; copy it beforehand, as readListHeader does.
    dok.record().clear();
    setKey(dok.record());
    return dok.fetch(u"DOK:ENOTASTEVILKAKLJUC", data::Report::Quiet) == data::Status::Ok;
}

bool readListHeader(WindowContext& context, FileAccess& dok, const QString& numberValue)
{
    const Record& h = dok.record();
    // `h` refers to the buffer that fetchHeader clears, so the identity is copied into locals
    // before the key is built.
    QString vrstaProdaje = h.text(u"VRSTAPRODAJE");
    std::int64_t enota = h.integer(u"ENOTA");
    QString oznakaDokumenta = h.text(u"OZNAKADOKUMENTA");
    std::int64_t vrstaPrometa = h.integer(u"VRSTAPROMETA");
    std::int64_t stevilka = h.integer(u"STEVILKADOKUMENTA");
    // With a number in the values, the other four parts come from the list's context as well,
    // never mixed with those in the buffer. take removes the number, so it serves this one call
    // and cannot misdirect the next.
    if (context.values.contains(numberValue)) {
        const DocumentContext list = DocumentContext::from(context.values);
        vrstaProdaje = list.vrstaProdaje;
        enota = list.enota;
        oznakaDokumenta = list.oznakaDokumenta;
        vrstaPrometa = list.vrstaPrometa;
        stevilka = static_cast<std::int32_t>(context.values.take(numberValue).toLongLong());
    }
    return fetchHeader(dok, [&](Record& r) {
        r.setText(u"VRSTAPRODAJE", vrstaProdaje);
        r.setInteger(u"ENOTA", enota);
        r.setText(u"OZNAKADOKUMENTA", oznakaDokumenta);
        r.setInteger(u"VRSTAPROMETA", vrstaPrometa);
        r.setInteger(u"STEVILKADOKUMENTA", stevilka);
    });
}

void refuseHeaderDelete(WindowContext& context)
{
    platform::showMessage(QStringLiteral("Invalid Request"),
                          QStringLiteral("This form cannot be used to delete a record"),
                          platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1, context.window);
}

void runHeaderForm(const HeaderFormCall& call, WindowContext& context, Request request, Continuation done)
{
    const auto answer = [&context](const Continuation& then, Response r) {
        // Set before the continuation runs, because the caller may look at the answer there.
        context.odzivOkna = r;
        if (then)
            then(r);
    };
    // Refused before the request is recorded and before DOKUMENT is opened, so there is nothing to
    // close here.
    if (request == Request::Delete && call.refusesDelete) {
        refuseHeaderDelete(context);
        answer(done, Response::Cancelled);
        return;
    }
    context.zahtevaOkna = request;
    const FormDeclaration& form = call.declaration();
    if (request == Request::Insert) {
        // A number left from an earlier call would name an existing header, which has no place in
        // an insert.
        if (!call.numberValue.isEmpty())
            context.values.remove(call.numberValue);
        openForm(form, context, request, std::move(done));
        return;
    }
    FileAccess& dok = *context.data().file(u"DOKUMENT");
    // Once this open succeeds, each way out has to close the file: closeAndAnswer does it for
    // refusals and deletes, the last continuation for an opened form.
    if (dok.open() != data::Status::Ok) {
        answer(done, Response::Cancelled);
        return;
    }
    // The header is only read here; the form, the delete and the posting write it.
    const auto closeAndAnswer = [&](Response r) {
        (void)dok.close(data::Report::Quiet);
        // The file is closed before the answer goes out, so the caller's continuation does not run
        // with this open still pending.
        answer(done, r);
    };
    // `read` is called without a test, unlike `admits` and `remove`, so a family must supply it
    // for every request that gets this far.
    if (!call.read(context, dok)) {
        (void)data::showFileMessage(data::FileMessage::RecordChanged, {dok.name(), {}, {}, {}});
        closeAndAnswer(Response::Cancelled);
        return;
    }
    if (call.admits && !call.admits(context, dok, request)) {
        closeAndAnswer(Response::Cancelled);
        return;
    }
    if (request == Request::Delete) {
        // A family without `remove` gets Cancelled, the same answer as a removal that failed.
        const bool removed = call.remove && call.remove(context, dok);
        closeAndAnswer(removed ? Response::Completed : Response::Cancelled);
        return;
    }
    // This continuation may run after the function has returned, so it cannot use closeAndAnswer,
    // which refers to locals. It owns `done` and refers to `dok`, which belongs to the context's
    // data and must last until the form ends.
    openForm(form, context, request, [&dok, done = std::move(done)](Response r) {
        (void)dok.close(data::Report::Quiet);
        if (done)
            done(r);
    });
}

}  // namespace shell
