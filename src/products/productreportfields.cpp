/*
 * Supplies what the product reports' option windows share: ranges read from the window's values,
 * names looked up by code, and number fields tied to a code list. codeListField attaches a hook to
 * a number field; when the hook runs, CodeListLookup adds the name and a picker button beside the
 * entry, either as a label or as a name that can be typed. The code in the window's values is what
 * counts, and the name shown follows it. The entry's "accepted" property holds the code last dealt
 * with, and the window's "picking" property blocks a second picker while one is open.
 */
#include "products/productreportfields.h"

#include <optional>
#include <vector>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include "codelists/warehouses.h"
#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/ui/list.h"
#include "platform/ui/lookup.h"
#include "platform/ui/lookupentries.h"
#include "platform/ui/pickerhandback.h"
#include "products/catalogreport.h"
#include "products/groups.h"
#include "products/markedstockreport.h"
#include "products/negativestockreport.h"
#include "products/pricelistreport.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace products {

using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;
using platform::report::OptionField;
using platform::report::OptionWindow;
using platform::ui::Request;
using platform::ui::Response;
using platform::ui::WindowContext;
namespace key = productreportkey;

std::uint16_t codeOf(const QVariant& value)
{
    // Held to the 16-bit range instead of cut: -5 gives 0 and 70000 gives 65535, where a plain
    // cast would turn 70000 into 4464. A missing or non-numeric value gives 0.
    const qlonglong n = value.toLongLong();
    return n < 0 ? 0 : n > 0xFFFF ? std::uint16_t(0xFFFF) : std::uint16_t(n);
}

GroupRange GroupRange::of(const QVariantMap& values)
{
    return {codeOf(values.value(key::OdSkupine)), codeOf(values.value(key::DoSkupine))};
}

bool NameRange::beforeStart(const QString& shortName) const
{
    // Only the first kLength characters count, as in the bounds made by of(), so a longer name
    // that begins with a full-length bound is equal to it and inside the range.
    return platform::compareSlovenianNoCase(shortName.left(kLength), from) < 0;
}

bool NameRange::pastEnd(const QString& shortName) const
{
    // A blank upper bound means no upper limit; without this test names would compare as greater
    // than the blank and fall out of the range.
    return !platform::clipped(to).isEmpty() && platform::compareSlovenianNoCase(shortName.left(kLength), to) > 0;
}

NameRange NameRange::of(const QVariantMap& values)
{
    return {values.value(key::OdNaziva).toString().left(kLength), values.value(key::DoNaziva).toString().left(kLength)};
}

namespace {

// The result is empty when the file is not there, when no record has the code and also when the
// record's name is blank, so callers cannot tell these apart. The label kind of field treats all
// of them as an unknown code.
QString nameByCode(DataContext& data, QStringView file, QStringView codeKey, QStringView codeField,
                   QStringView nameField, std::uint32_t code)
{
    FileAccess* access = data.file(file);
    if (!access)
        return {};
    const std::optional<Record> found =
        shell::readAside(*access, codeKey, [&](Record& r) { r.setInteger(codeField, code); });
    return found ? platform::clipped(found->text(nameField)) : QString();
}

}  // namespace

// Sets only what the reports have in common; the caller passes the printing work and the files to
// open, and can still change the returned value before using it.
platform::report::ReportProcedure catalogueReport(QString procedure, QStringList opens,
                                                  platform::report::ReportWork print)
{
    platform::report::ReportProcedure report;
    report.procedure = std::move(procedure);
    report.noticeIcon = platform::MessageIcon::Information;
    report.print = std::move(print);
    report.reads = platform::report::PassReads::OneState;
    report.opens = std::move(opens);
    return report;
}

bool readKeepingPlace(FileAccess& file, const std::function<void()>& read)
{
    // When the file cannot be opened, `read` is not called and false comes back, so results that
    // `read` would set must have a sensible start value.
    if (file.open(Report::Quiet) != Status::Ok)
        return false;
    // `read` may overwrite the record buffer and move the position; both are put back before the
    // close, so a caller in the middle of reading the same file can go on where it was.
    const FileAccess::SavedBuffer buffer = file.saveBuffer();
    const FileAccess::SavedPosition position = file.savePosition();
    read();
    file.restoreBuffer(buffer);
    file.restorePosition(position);
    (void)file.close(Report::Quiet);  // only read
    return true;
}

QString groupNameOf(DataContext& data, std::uint16_t group)
{
    return nameByCode(data, u"SFGRUPE", u"SFGRUPE:SIFRAKLJUC", u"SIFRA", u"NAZIV", group);
}

QString unitNameOf(DataContext& data, std::uint16_t unit)
{
    return nameByCode(data, u"SFENOTE", u"SFENOTE:ENOTAKLJUC", u"ENOTA", u"NAZIV", unit);
}

std::optional<std::uint16_t> firstUnitFrom(DataContext& data, std::uint16_t from)
{
    FileAccess* units = data.file(u"SFENOTE");
    std::optional<std::uint16_t> found;
    if (!units)
        return found;
    // The return value is not needed: if the open fails, `found` simply stays empty, the same
    // result as when no warehouse follows.
    readKeepingPlace(*units, [&] {
        units->record().clear();
        units->record().setInteger(u"ENOTA", from);
        // With warehouses 1, 3 and 7, a start of 4 gives 7 and a start of 8 gives nothing, because
        // next() then finds no record.
        if (units->setPosition(u"SFENOTE:ENOTAKLJUC") == Status::Ok && units->next(Report::Quiet) == Status::Ok)
            found = std::uint16_t(units->record().integer(u"ENOTA"));
    });
    return found;
}

CodeList CodeList::groups()
{
    // The values are matched by position: file, key by code, code field, key by name, name field,
    // picker. The first five are all strings, so two swapped ones would still compile.
    return {QStringLiteral("SFGRUPE"), QStringLiteral("SFGRUPE:SIFRAKLJUC"), QStringLiteral("SIFRA"),
            QStringLiteral("SFGRUPE:NAZIVKLJUC"), QStringLiteral("NAZIV"), BrowseSFGRUPE};
}

CodeList CodeList::warehouses()
{
    return {QStringLiteral("SFENOTE"), QStringLiteral("SFENOTE:ENOTAKLJUC"), QStringLiteral("ENOTA"),
            QStringLiteral("SFENOTE:NAZIVKLJUC"), QStringLiteral("NAZIV"), codelists::BrowseSFENOTE};
}

// --- the code-list field ------------------------------------------------------------------

namespace {

// Calls `act` when the watched widget receives the focus.
class OnFocus : public QObject {
public:
    OnFocus(QObject* parent, std::function<void()> act) : QObject(parent), act_(std::move(act)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An event filter runs before the widget handles the event, so `act_` is called first; the
        // event is then passed on and the widget still takes the focus normally.
        if (event->type() == QEvent::FocusIn)
            act_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> act_;
};

// A code of a code list as a window's values hold it: partner codes take 32 bits.
std::uint32_t listCodeOf(const QVariant& value)
{
    // 0 also stands for "no code chosen", so negative and non-numeric values end up as no code.
    // Values above 4294967295 are held at that limit; the 64-bit number is needed to notice them.
    const qlonglong n = value.toLongLong();
    return n < 0 ? 0 : n > 0xFFFFFFFFLL ? 0xFFFFFFFFU : std::uint32_t(n);
}

// Both the code that builds the name widget and codeListNameShown use this object name, so it must
// stay the same for both.
QString nameObject(const QString& fieldKey) { return fieldKey + QStringLiteral("/naziv"); }

// A name typed in place of the code: the window's lookup field over the code list, its
// target the window's value of the field.
class NamedLookup : public QObject {
public:
    // The window is the parent, so the lookup lives as long as the window and the callbacks that
    // keep a plain pointer to it.
    NamedLookup(OptionWindow& window, const QString& fieldKey, const CodeList& list) : QObject(&window)
    {
        // The file prefix is taken from the key's name: "SFGRUPE:SIFRAKLJUC" gives "SFGRUPE:", and
        // the code field becomes "SFGRUPE:SIFRA".
        const QString prefix = list.codeKey.section(u':', 0, 0) + u':';
        declaration_.codeField = prefix + list.codeField;
        declaration_.nameField = prefix + list.nameField;
        declaration_.codeKey = list.codeKey;
        declaration_.nameKey = list.nameKey;
        WindowContext* context = &window.context();
        declaration_.picker = [context, picker = list.picker](WindowContext& called, Request request,
                                                              platform::ui::Continuation done) {
            // `done` gets the response first; after that the context's response goes back to
            // Cancelled, whether or not something was picked.
            picker(called, request, [context, done = std::move(done)](Response r) {
                if (done)
                    done(r);
                context->odzivOkna = Response::Cancelled;  // the pick is this window's, not its caller's
            });
        };
        declaration_.targetGet = [&window, fieldKey] {
            return Value{std::int64_t{listCodeOf(window.values().value(fieldKey))}};
        };
        // The value goes through its text into a number, so text that is no number is stored as 0,
        // that is, no code.
        declaration_.targetSet = [&window, fieldKey](const Value& v) {
            window.setValue(fieldKey, qlonglong{listCodeOf(platform::data::valueText(v).toLongLong())});
        };
        // Built last, because the declaration must have its fields, picker and both target
        // functions by then.
        field_ = std::make_unique<platform::ui::LookupField>(declaration_, window.context());
    }

    platform::ui::LookupField& field() { return *field_; }
    bool isOpen() const { return field_->codeList() && field_->codeList()->isOpen(); }

private:
    platform::ui::LookupDeclaration declaration_;
    std::unique_ptr<platform::ui::LookupField> field_;
};

// Has no data of its own: what it must remember is kept in the window's values and in properties
// of the entry and the window, and its callbacks check through a QPointer that the window still
// exists where they may outlast it.
class CodeListLookup {
public:
    static void attach(OptionWindow& window, QLineEdit* entry, QHBoxLayout* row, const QString& fieldKey,
                       const CodeList& list, CodeEntry kind)
    {
        QPointer<OptionWindow> self(&window);
        const std::uint32_t code = listCodeOf(window.values().value(fieldKey));
        // The starting code counts as already dealt with, so leaving the entry without a change
        // looks nothing up.
        entry->setProperty("accepted", qlonglong(code));
        if (kind == CodeEntry::ByName || kind == CodeEntry::ByNameOnly) {
            attachNamed(window, entry, row, fieldKey, list, kind);
            return;
        }
        auto* button = new QToolButton;
        button->setText(QStringLiteral("..."));
        button->setToolTip(QStringLiteral("Select ") + entry->toolTip());
        button->setStatusTip(button->toolTip());
        auto* shown = new QLabel;
        shown->setMinimumWidth(30 * shown->fontMetrics().averageCharWidth());
        QWidget* nameWidget = shown;
        row->addWidget(button);
        row->addWidget(shown, 1);
        nameWidget->setObjectName(nameObject(fieldKey));
        // Code 0 is not looked up; the name just stays empty.
        setName(nameWidget, code ? nameOf(window.context(), list, code) : QString());

        QObject::connect(entry, &QLineEdit::editingFinished, &window, [=] {
            if (!self)
                return;
            const std::uint32_t now = listCodeOf(self->values().value(fieldKey));
            if (entry->property("accepted").toLongLong() == now)
                return;  // unchanged (or the picker took the focus)
            // Marked before the lookup, because the picker opened below takes the focus and can
            // make the entry finish editing again; the same code is then seen as unchanged and no
            // second picker is started.
            entry->setProperty("accepted", qlonglong(now));
            if (now == 0) {
                setName(nameWidget, {});
                return;
            }
            const QString found = nameOf(self->context(), list, now);
            if (!found.isEmpty()) {
                setName(nameWidget, found);
                return;
            }
            // A code that is not in the list opens the picker. If the user cancels, the typed code
            // stays in the field, its name is emptied and the focus returns to the entry.
            pick(*self, entry, nameWidget, fieldKey, list, button, entry, Back::ClearName);
        });
        // The window is the receiver, so Qt drops this connection along with it. A cancelled pick
        // keeps the name here, since the code has not changed.
        QObject::connect(button, &QToolButton::clicked, &window,
                         [=] { pick(*self, entry, nameWidget, fieldKey, list, button, button, Back::KeepName); });
        if (kind == CodeEntry::ByCodePicking) {
            entry->installEventFilter(new OnFocus(entry, [=] {
                // Entering the field without a code opens the picker at once. The click goes
                // through the button, so a cancelled pick returns the focus to the button;
                // returned to this entry with code 0, it would open the picker again.
                if (self && listCodeOf(self->values().value(fieldKey)) == 0 && !self->property("picking").toBool()) {
                    button->setFocus();
                    button->click();
                }
            }));
        }
    }

private:
    enum class Back : std::uint8_t { KeepName, ClearName };

    static void setName(QWidget* widget, const QString& name)
    {
        // The name may be an edit field or a label, depending on the kind of entry. In an edit
        // field the name set here must not count as typed by the user, so its modified flag is
        // off.
        if (auto* typed = qobject_cast<QLineEdit*>(widget)) {
            typed->setText(name);
            typed->setModified(false);
        } else if (auto* shown = qobject_cast<QLabel*>(widget)) {
            shown->setText(name);
        }
    }

    static QString nameOf(WindowContext& context, const CodeList& list, std::uint32_t code)
    {
        return nameByCode(context.data(), list.file, list.codeKey, list.codeField, list.nameField, code);
    }

    // The name typed, stepped to or picked by the engine's lookup field; the code beside
    // it (passed over by the focus for ByNameOnly) may be typed too.
    static void attachNamed(OptionWindow& window, QLineEdit* entry, QHBoxLayout* row, const QString& fieldKey,
                            const CodeList& list, CodeEntry kind)
    {
        if (kind == CodeEntry::ByNameOnly) {
            entry->setReadOnly(true);
            entry->setFocusPolicy(Qt::NoFocus);
        }
        auto* lookup = new NamedLookup(window, fieldKey, list);
        QPointer<OptionWindow> self(&window);
        // The callback below needs the name field, but addName creates it only afterwards; the
        // shared pointer is filled in then, and until that moment the callback returns early.
        auto name = std::make_shared<QPointer<QLineEdit>>();
        // After each lookup: the code shown, and the name of its record read aside (the
        // text typed stays when no name starts with it).
        auto* entries = new platform::ui::LookupEntries(window, [self, lookup, entry, fieldKey, name, list] {
            if (!self || !*name)
                return;
            const std::uint32_t code = listCodeOf(self->values().value(fieldKey));
            // The code set by the lookup is marked as dealt with, so the code entry does not read
            // the same record again when it is left.
            entry->setProperty("accepted", qlonglong(code));
            if (!lookup->field().noMatch())
                setName(*name, code ? nameOf(self->context(), list, code) : QString());
        });
        *name = entries->addName(
            nameObject(fieldKey), [lookup]() -> platform::ui::LookupField& { return lookup->field(); },
            [lookup] { return lookup->isOpen(); }, platform::ui::SeveralNames::OpenPicker);
        // The name goes in front of the code and takes the spare width; its button goes to the end
        // of the row.
        row->insertWidget(0, *name, 1);
        row->addWidget(entries->addButton(*name));
        const std::uint32_t code = listCodeOf(window.values().value(fieldKey));
        setName(*name, code ? nameOf(window.context(), list, code) : QString());

        if (kind == CodeEntry::ByName)
            entry->installEventFilter(
                new platform::ui::NameTypedInCode(entry, [self, fieldKey, name](const QString& typed) {
                    if (!self || !*name)
                        return;
                    // The old code is dropped first so that it cannot stay beside a new name.
                    // setText clears the modified flag, so the flag is set after it, and
                    // editingFinished is emitted by hand because setText does not send it.
                    self->setValue(fieldKey, 0);
                    (*name)->setText(typed);
                    (*name)->setModified(true);
                    emit (*name)->editingFinished();
                }));

        // A code typed: its record's name.
        QObject::connect(entry, &QLineEdit::editingFinished, &window, [self, entry, fieldKey, name, list] {
            if (!self || !*name)
                return;
            const std::uint32_t now = listCodeOf(self->values().value(fieldKey));
            if (entry->property("accepted").toLongLong() == now)
                return;
            entry->setProperty("accepted", qlonglong(now));
            // Unlike the label kind, an unknown code opens no picker here; the name is just
            // emptied.
            setName(*name, now ? nameOf(self->context(), list, now) : QString());
        });
    }

    // The picker on the record of the code (or the name typed); a completed pick into the
    // field and the focus on past its "..." button, a cancelled one puts the focus back on
    // `back` (and clears the name when asked).
    static void pick(OptionWindow& window, QLineEdit* entry, QWidget* nameWidget, const QString& fieldKey,
                     const CodeList& list, QWidget* button, QWidget* back, Back cancelled)
    {
        WindowContext& context = window.context();
        FileAccess* file = context.data().file(list.file);
        // A second call while a picker is open does nothing, nor does a call for a file the
        // context does not have.
        if (!file || window.property("picking").toBool())
            return;
        const std::uint32_t typedCode = listCodeOf(window.values().value(fieldKey));
        // Brings the buffer to a known state, the typed code and nothing else. It is run again
        // after reads that found nothing, so the picker does not start from what they left behind.
        const auto prime = [&] {
            file->record().clear();
            file->record().setInteger(list.codeField, typedCode);
        };
        prime();
        // The picker opens on the record of the code, or on the next code after it; the
        // file stays open for it until it has closed.
        const bool opened = typedCode != 0 && file->open(Report::Quiet) == Status::Ok;
        bool onRecord = opened && file->fetch(list.codeKey, Report::Quiet) == Status::Ok;
        if (opened && !onRecord) {
            prime();
            // With codes 10 and 20 in the list, a typed 12 opens the picker on 20. A typed 25 has
            // no record after it, so the buffer is set to 25 again and the picker is not told to
            // open on a record.
            onRecord = file->setPosition(list.codeKey) == Status::Ok && file->next(Report::Quiet) == Status::Ok;
            if (!onRecord)
                prime();
        }
        if (onRecord)
            context.values.insert(platform::ui::kPickerOpensOnCallersRecord, true);
        if (auto* typed = qobject_cast<QLineEdit*>(nameWidget); typed && back == typed)
            file->record().setText(list.nameField, typed->text());
        // Set before the picker is called, because the focus changes it causes can reach the
        // entry's handlers while it is opening.
        window.setProperty("picking", true);
        QPointer<OptionWindow> self(&window);
        WindowContext* called = &context;
        const platform::ui::WindowProcedure picker = list.picker;
        platform::ui::callPicker(
            *entry, {.picked = platform::ui::FocusBack::after(button), .cancelled = platform::ui::FocusBack::on(back)},
            [picker, called](platform::ui::Continuation picked) {
                picker(*called, Request::Select, std::move(picked));
            },
            [=](Response r) {
                called->values.remove(platform::ui::kPickerOpensOnCallersRecord);  // a picker that is no list left it
                // Comes before the test of the window, so the file opened above is closed even if
                // the window went away while the picker was open.
                if (opened)
                    (void)file->close(Report::Quiet);
                if (!self)
                    return;
                self->setProperty("picking", false);
                if (r != Response::Completed) {
                    if (cancelled == Back::ClearName)
                        setName(nameWidget, {});
                    return;
                }
                called->odzivOkna = Response::Cancelled;
                // The picker leaves its choice in the file's record buffer, which is read here
                // after the close above; nothing may clear that buffer in between.
                const auto code = std::uint32_t(file->record().integer(list.codeField));
                self->setValue(fieldKey, code);
                // Marks the picked code as dealt with, so the entry does not look it up again when
                // editing finishes.
                entry->setProperty("accepted", qlonglong(code));
                setName(nameWidget, platform::clipped(file->record().text(list.nameField)));
            });
    }
};

}  // namespace

OptionField codeListField(const QString& fieldKey, const QString& prompt, const QString& picture, const QString& tip,
                          CodeList list, CodeEntry entry)
{
    OptionField f = platform::report::numberField(fieldKey, prompt, picture, tip);
    // The hook keeps its own copy of the list description, because it runs later, when the
    // caller's arguments are gone. The entry itself stays a number field, so the window's value is
    // the code and not the name.
    f.beside = [fieldKey, list = std::move(list), entry](OptionWindow& window, QLineEdit* code, QHBoxLayout* row) {
        CodeListLookup::attach(window, code, row, fieldKey, list, entry);
    };
    return f;
}

QString codeListNameShown(const OptionWindow& window, const QString& fieldKey)
{
    // A window without this field gives a null pointer; both casts then fail and the result is
    // empty. For a field with a typed name this is the text as it stands, even if no record
    // matches it.
    QWidget* name = window.findChild<QWidget*>(nameObject(fieldKey));
    if (auto* typed = qobject_cast<QLineEdit*>(name))
        return typed->text();
    if (auto* shown = qobject_cast<QLabel*>(name))
        return shown->text();
    return {};
}

void installCatalogueReports()
{
    // The product list calls the first three windows by exactly these names and keeps their
    // buttons disabled until they are installed, so the spelling must match the names in
    // productlistcall.
    shell::installWindowProcedure(u"OknoIzpisArtikli", OknoIzpisArtikli);
    shell::installWindowProcedure(u"OknoIzpisCenik", OknoIzpisCenik);
    shell::installWindowProcedure(u"OknoIzpisNegativnihZalog", OknoIzpisNegativnihZalog);
    shell::installWindowProcedure(u"IzpisArtiklovIzbranih", IzpisArtiklovIzbranihProcedure);
}

}  // namespace products
