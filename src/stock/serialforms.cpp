/*
 * Counts how many serial numbers a document line still needs and runs the entry form in which they
 * are typed, one number per form. callSerialNumberForm counts first and opens an insert only while
 * numbers remain; the form's handlers then move the line from the context's values into the form's
 * own state, where priming, counting and the batch step find it. After a saved insert the
 * navigation request asks the list for another one, which passes through the same count and so
 * ends the batch. Names and counts are read from the files beside their current buffers, so the
 * caller's records stay in place.
 */
#include "stock/serialforms.h"

#include <QApplication>

#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "platform/ui/listcontroller.h"
#include "shell/recordlookup.h"

namespace stock {

using platform::Decimal;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using namespace platform::ui;

namespace {

namespace var {
// These names are both the keys under which showNames and showRemaining store their values and the
// uses of the display fields in serialForm, so the two spellings have to change together.
const QString NazivSkladisca = QStringLiteral("LOC:NAZIVSKLADISCA");
const QString NazivIzdelka = QStringLiteral("LOC:NAZIVIZDELKA");
const QString OpisPrometa = QStringLiteral("LOC:OPISPROMETA");
const QString OstaneZaVnos = QStringLiteral("LOC:OSTANEZAVNOS");
}  // namespace var

std::function<void()>& beepHook()
{
    // A function-local static exists from the first call on, so a hook can be installed without
    // depending on the order in which files are initialised.
    static std::function<void()> beep;
    return beep;
}

void beep()
{
    if (beepHook())
        beepHook()();
    else
        QApplication::beep();
}

// Visits every record of `file` whose first `fixed` components of `key` hold what
// `setKey` puts into a cleared buffer; the file's buffer and position are as they were
// afterwards. False when the file could not be read.
bool eachAside(FileAccess& file, QStringView key, int fixed, const std::function<void(Record&)>& setKey,
               const std::function<void(const Record&)>& visit)
{
    // A file found open stays open and one opened here is closed again, so the caller finds its
    // open state unchanged.
    const bool opened = !file.isOpen();
    if (opened && file.open(Report::Quiet) != Status::Ok)
        return false;
    // Saved before the buffer is cleared for the key, since the caller may still need the record
    // that is in it.
    const FileAccess::SavedBuffer buffer = file.saveBuffer();
    const FileAccess::SavedPosition position = file.savePosition();
    file.record().clear();
    setKey(file.record());
    bool ok = file.setRange(key, fixed) == Status::Ok;
    if (ok) {
        Status s;
        while ((s = file.next(Report::Quiet)) == Status::Ok)
            visit(file.record());
        // The end of the range arrives as NotFound; another status means the reading broke off.
        // The visitor has seen the records up to that point, so totals built by it are partial
        // when this returns false.
        ok = s == Status::NotFound;
    }
    file.restoreBuffer(buffer);
    file.restorePosition(position);
    if (opened)
        (void)file.close(Report::Quiet);  // a read leaves nothing to complete
    return ok;
}

QString nameAside(DataContext& data, QStringView file, QStringView key, QStringView field,
                  const std::function<void(Record&)>& setKey)
{
    FileAccess* f = data.file(file);
    if (!f)
        return {};
    // A file the context does not know and a record that is not found both give an empty text, so
    // a form or a list row shows a blank name.
    const std::optional<Record> found = shell::readAside(*f, key, setKey);
    return found ? found->text(field) : QString();
}

void showNames(FormController& form)
{
    // The names are looked up by the codes in the form's record buffer, so the buffer has to be
    // filled first; prime keeps that order.
    DataContext& data = form.context().data();
    const Record& r = form.file().record();
    form.state()[var::NazivSkladisca] = serialWarehouseName(data, r);
    form.state()[var::NazivIzdelka] = serialProductName(data, r);
    form.state()[var::OpisPrometa] = serialKindDescription(data, r);
}

void showRemaining(FormController& form)
{
    // Stays 0 without a line, as when a number is changed from a list that was handed none: there
    // is no quantity to count against.
    long long remaining = 0;
    if (const std::optional<SerialNumberLine> line = SerialNumberLine::from(form.state()))
        remaining = countSerialNumbers(form.context().data(), *line).remaining();
    form.state()[var::OstaneZaVnos] = qlonglong{remaining};
}

void opening(FormController& form)
{
    // The line moves into the form's state, because prime, showRemaining and afterWrite need it
    // after the context's values have been cleared.
    if (const std::optional<SerialNumberLine> line = SerialNumberLine::take(form.context().values))
        line->copyInto(form.state());
    // An insert is left to prime, which fills the codes first and then shows the names and the
    // count itself.
    if (form.request() != Request::Insert) {
        showNames(form);
        showRemaining(form);
    }
}

void prime(FormController& form)
{
    const std::optional<SerialNumberLine> line = SerialNumberLine::from(form.state());
    if (!line)
        return;
    Record& r = form.file().record();
    r.setText(u"VRSTAPRODAJE", line->vrstaProdaje);
    r.setText(u"OZNAKADOKUMENTA", line->oznakaDokumenta);
    r.setInteger(u"VRSTAPROMETA", line->vrstaPrometa);
    r.setInteger(u"STEVILKADOKUMENTA", line->stevilkaDokumenta);
    r.setInteger(u"ENOTA", line->enota);
    r.setInteger(u"DATUMDOKUMENTA", line->datum);
    r.setText(u"EAN", line->ean);
    // The one field left to the user; emptied so that an earlier number does not stay in the
    // buffer as the proposed one.
    r.setText(u"SN", QString());
    showNames(form);
    showRemaining(form);
}

void afterWrite(FormController& form)
{
    // The next number of the batch: the list opens the form again, which ends the batch
    // once the line has its numbers.
    if (form.request() == Request::Insert && SerialNumberLine::from(form.state()))
        form.context().zahtevaPomika = static_cast<std::int32_t>(Navigation::Insert);
}

// The display fields pass the focus on: the cursor always lands in the serial number.
void fieldSelected(FormController& form, int index)
{
    // Should setting the focus report a selection again, the index is then that of the serial
    // number and nothing more happens, so the two do not chase each other.
    const int sn = form.fieldIndex(u"SNSTEV:SN");
    if (index != sn && form.field(index).readOnly)
        form.setFocus(sn);
}

FormDeclaration serialForm(const QString& procedure, const QString& title)
{
    const auto shown = [](const char* use, const char* prompt, const char* picture, const char* tip) {
        return entryField(QString::fromUtf8(use), QString::fromUtf8(prompt), QString::fromUtf8(picture))
            .withTip(QString::fromUtf8(tip))
            .asReadOnly()
            .skippedByTab();
    };
    FormDeclaration d;
    d.procedure = procedure;
    d.file = QStringLiteral("SNSTEV");
    d.otherFiles = {QStringLiteral("SFENOTE"), QStringLiteral("ARTIKLI"), QStringLiteral("SFVRPROM"),
                    QStringLiteral("ADOKPROME")};
    d.title = title;
    d.fields = {
        shown("SNSTEV:ENOTA", "Šifra in naziv skladišča:", "@n3B", "Skladišce, v katerem je izdelek"),
        shown("LOC:NAZIVSKLADISCA", "", "@s60", "Naziv (ime) skladišca"),
        shown("SNSTEV:EAN", "Koda (EAN) in naziv izdelka :", "@S13B",
              "Šifra (crtna koda) izdelka - tudi povezava iz starih šifrantov"),
        shown("LOC:NAZIVIZDELKA", "", "@s60", "Naziv izdelka"),
        shown("SNSTEV:STEVILKADOKUMENTA", "Številka, datum in vrsta dokumenta:", "@n_7B", "Številka dokumenta"),
        shown("SNSTEV:DATUMDOKUMENTA", "", "@d06.b", "Datum dokumenta"),
        shown("LOC:OPISPROMETA", "", "@s40", "Opis prometa"),
        entryField(QStringLiteral("SNSTEV:SN"), QStringLiteral("Serijska številka:"), QStringLiteral("@s20"))
            .withTip(QStringLiteral("Serijska številka izdelka"))
            .asRequired(QStringLiteral("Serijska številka"), QStringLiteral("SNSTEV:SN")),
        shown("LOC:OSTANEZAVNOS", "Ostane za vnos:", "@n6.B", "Šteje število vnosov SN"),
    };
    // Counted from 0: seven display fields stand before the number, so a field added or removed
    // above it shifts this index.
    d.firstField = 7;  // the serial number
    d.opening = opening;
    d.prime = prime;
    d.afterWrite = afterWrite;
    d.fieldSelected = fieldSelected;
    return d;
}

void endOfEntry(WindowContext& context)
{
    beep();
    platform::showMessage(serialtext::kEndTitle, serialtext::kEnd, platform::MessageIcon::Information, {}, 1,
                          context.window);
}

}  // namespace

SerialNumberCount countSerialNumbers(DataContext& data, const SerialNumberLine& line)
{
    SerialNumberCount count;
    // Starts with the quantity handed over, which can differ from the stored one while the line is
    // being edited.
    Decimal quantity = line.kolicina;
    FileAccess* lines = data.file(u"ADOKPROME");
    FileAccess* serials = data.file(u"SNSTEV");
    if (!lines || !serials) {
        count.failed = true;
        return count;
    }
    const bool linesRead = eachAside(
        *lines, u"ADOKPROME:ARTIKELKLJUC", 6,
        [&line](Record& r) {
            r.setText(u"EAN", line.ean);
            r.setInteger(u"ENOTA", line.enota);
            r.setText(u"VRSTAPRODAJE", line.vrstaProdaje);
            r.setText(u"OZNAKADOKUMENTA", line.oznakaDokumenta);
            r.setInteger(u"VRSTAPROMETA", line.vrstaPrometa);
            r.setInteger(u"STEVILKADOKUMENTA", line.stevilkaDokumenta);
        },
        [&](const Record& other) {
            if (line.postavkaDokumenta == 0 || other.integer(u"POSTAVKADOKUMENTA") != line.postavkaDokumenta)
                quantity += line.vracilo ? -other.decimal(u"KOLICINA") : other.decimal(u"KOLICINA");
        });
    // Narrowed to the warehouse and product as well as the document, so numbers saved for the
    // document's other products are not counted for this line.
    const bool serialsRead = eachAside(
        *serials, u"SNSTEV:DOKUMENTKLJUC", 6,
        [&line](Record& r) {
            r.setText(u"VRSTAPRODAJE", line.vrstaProdaje);
            r.setText(u"OZNAKADOKUMENTA", line.oznakaDokumenta);
            r.setInteger(u"VRSTAPROMETA", line.vrstaPrometa);
            r.setInteger(u"STEVILKADOKUMENTA", line.stevilkaDokumenta);
            r.setInteger(u"ENOTA", line.enota);
            r.setText(u"EAN", line.ean);
        },
        [&count](const Record&) { ++count.saved; });
    count.failed = !linesRead || !serialsRead;
    // Whole pieces count: 2.75 expects 2. A negative sum leaves expected at 0, so remaining() is 0
    // as well.
    if (!quantity.isNegative())
        count.expected = quantity.truncated(0).toInt64();
    return count;
}

QString serialWarehouseName(DataContext& data, const Record& serial)
{
    const std::int64_t unit = serial.integer(u"ENOTA");
    return nameAside(data, u"SFENOTE", u"SFENOTE:ENOTAKLJUC", u"NAZIV",
                     [unit](Record& r) { r.setInteger(u"ENOTA", unit); });
}

QString serialProductName(DataContext& data, const Record& serial)
{
    const QString ean = serial.text(u"EAN");
    return nameAside(data, u"ARTIKLI", u"ARTIKLI:SIFRAKLJUC", u"NAZIV",
                     [&ean](Record& r) { r.setText(u"EAN", ean); });
}

QString serialKindDescription(DataContext& data, const Record& serial)
{
    // The three fields identify the record together; kindOrder of the lists links through the same
    // three, so sorting and display find the same description.
    return nameAside(data, u"SFVRPROM", u"SFVRPROM:PRIMARYKEY", u"OPISPROMETA", [&serial](Record& r) {
        r.setText(u"VRSTAPRODAJE", serial.text(u"VRSTAPRODAJE"));
        r.setText(u"OZNAKADOKUMENTA", serial.text(u"OZNAKADOKUMENTA"));
        r.setInteger(u"VRSTAPROMETA", serial.integer(u"VRSTAPROMETA"));
    });
}

const FormDeclaration& updateSNSTEVSvojaForm()
{
    static const FormDeclaration form = serialForm(
        serialprocedure::UpdateSNSTEVSvoja, QStringLiteral(" AŽURIRANJE SERIJSKE ŠTEVILKE IZDELKA IZBRANEGA DOKUMENTA"));
    return form;
}

const FormDeclaration& updateSNSTEVForm()
{
    static const FormDeclaration form =
        serialForm(serialprocedure::UpdateSNSTEV, QStringLiteral(" AŽURIRANJE SERIJSKE ŠTEVILKE IZDELKA"));
    return form;
}

void callSerialNumberForm(const FormDeclaration& form, WindowContext& context, Request request,
                          const std::optional<SerialNumberLine>& line, Continuation done)
{
    // Refers to done itself, so it can be used only until done is moved into openForm below.
    const auto answer = [&done](Response r) {
        if (done)
            done(r);
    };
    if (request == Request::Insert) {
        if (!line) {
            platform::showMessage(serialtext::kRefusedTitle, serialtext::kRefused, platform::MessageIcon::Warning,
                                  {}, 1, context.window);
            return answer(Response::Cancelled);
        }
        const SerialNumberCount count = countSerialNumbers(context.data(), *line);
        // Tested before remaining(): a failed count can stand at 0, which would otherwise be
        // announced as a finished entry.
        if (count.failed)
            return answer(Response::Cancelled);  // nothing can be counted, so nothing is entered
        if (count.remaining() == 0) {
            endOfEntry(context);
            return answer(Response::Cancelled);
        }
    }
    // A change or delete hands the line over too when there is one; the form then shows the
    // remaining count, but the count does not hold it back.
    if (line)
        line->copyInto(context.values);
    openForm(form, context, request, std::move(done));
    SerialNumberLine::forget(context.values);  // the form took them when it opened
}

void installSerialBeep(std::function<void()> beep) { beepHook() = std::move(beep); }

}  // namespace stock
