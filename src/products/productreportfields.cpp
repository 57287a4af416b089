#include "products/productreportfields.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

#include "codelists/warehouses.h"
#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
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
    const qlonglong n = value.toLongLong();
    return n < 0 ? 0 : n > 0xFFFF ? std::uint16_t(0xFFFF) : std::uint16_t(n);
}

GroupRange GroupRange::of(const QVariantMap& values)
{
    return {codeOf(values.value(key::OdSkupine)), codeOf(values.value(key::DoSkupine))};
}

bool NameRange::beforeStart(const QString& shortName) const
{
    return platform::compareSlovenianNoCase(shortName.left(kLength), from) < 0;
}

bool NameRange::pastEnd(const QString& shortName) const
{
    return !platform::clipped(to).isEmpty() && platform::compareSlovenianNoCase(shortName.left(kLength), to) > 0;
}

NameRange NameRange::of(const QVariantMap& values)
{
    return {values.value(key::OdNaziva).toString().left(kLength), values.value(key::DoNaziva).toString().left(kLength)};
}

namespace {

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
    if (file.open(Report::Quiet) != Status::Ok)
        return false;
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
    readKeepingPlace(*units, [&] {
        units->record().clear();
        units->record().setInteger(u"ENOTA", from);
        if (units->setPosition(u"SFENOTE:ENOTAKLJUC") == Status::Ok && units->next(Report::Quiet) == Status::Ok)
            found = std::uint16_t(units->record().integer(u"ENOTA"));
    });
    return found;
}

CodeList CodeList::groups()
{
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
    const qlonglong n = value.toLongLong();
    return n < 0 ? 0 : n > 0xFFFFFFFFLL ? 0xFFFFFFFFU : std::uint32_t(n);
}

QString nameObject(const QString& fieldKey) { return fieldKey + QStringLiteral("/naziv"); }

// The keys of a typed name: Up and Down step through the code list, Alt+Down opens its
// picker.
class NameKeys : public QObject {
public:
    NameKeys(QObject* parent, std::function<void(int step)> step, std::function<void()> pick)
        : QObject(parent), step_(std::move(step)), pick_(std::move(pick))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) {
                pick_();
                return true;
            }
            if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && key->modifiers() == Qt::NoModifier) {
                step_(key->key() == Qt::Key_Up ? -1 : 1);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int)> step_;
    std::function<void()> pick_;
};

class CodeListLookup {
public:
    static void attach(OptionWindow& window, QLineEdit* entry, QHBoxLayout* row, const QString& fieldKey,
                       const CodeList& list, CodeEntry kind)
    {
        auto* button = new QToolButton;
        button->setText(QStringLiteral("..."));
        button->setToolTip(QStringLiteral("Select ") + entry->toolTip());
        button->setStatusTip(button->toolTip());
        QWidget* nameWidget = nullptr;
        if (kind == CodeEntry::ByName) {
            auto* typed = new QLineEdit;
            typed->setToolTip(QStringLiteral("Use Up, Down, AltDown Arrows"));
            nameWidget = typed;
            row->insertWidget(0, typed, 1);
            row->addWidget(button);
        } else {
            auto* shown = new QLabel;
            shown->setMinimumWidth(30 * shown->fontMetrics().averageCharWidth());
            nameWidget = shown;
            row->addWidget(button);
            row->addWidget(shown, 1);
        }
        nameWidget->setObjectName(nameObject(fieldKey));
        QPointer<OptionWindow> self(&window);
        const std::uint32_t code = listCodeOf(window.values().value(fieldKey));
        setName(nameWidget, code ? nameOf(window.context(), list, code) : QString());
        entry->setProperty("accepted", qlonglong(code));

        QObject::connect(entry, &QLineEdit::editingFinished, &window, [=] {
            if (!self)
                return;
            const std::uint32_t now = listCodeOf(self->values().value(fieldKey));
            if (entry->property("accepted").toLongLong() == now)
                return;  // unchanged (or the picker took the focus)
            entry->setProperty("accepted", qlonglong(now));
            if (now == 0) {
                setName(nameWidget, {});
                return;
            }
            const QString found = nameOf(self->context(), list, now);
            if (!found.isEmpty() || kind == CodeEntry::ByName) {
                setName(nameWidget, found);
                return;
            }
            pick(*self, entry, nameWidget, fieldKey, list, entry, Back::ClearName);
        });
        QObject::connect(button, &QToolButton::clicked, &window,
                         [=] { pick(*self, entry, nameWidget, fieldKey, list, button, Back::KeepName); });
        if (auto* typed = qobject_cast<QLineEdit*>(nameWidget)) {
            QObject::connect(typed, &QLineEdit::editingFinished, &window, [=] {
                if (!self || !typed->isModified())
                    return;
                typed->setModified(false);
                const QString text = platform::clipped(typed->text());
                if (text.isEmpty()) {
                    self->setValue(fieldKey, 0);
                    entry->setProperty("accepted", 0);
                    return;
                }
                if (const std::optional<Record> found = firstNamed(self->context(), list, text)) {
                    const auto code = std::uint32_t(found->integer(list.codeField));
                    self->setValue(fieldKey, code);
                    entry->setProperty("accepted", qlonglong(code));
                    typed->setText(platform::clipped(found->text(list.nameField)));
                    return;
                }
                pick(*self, entry, nameWidget, fieldKey, list, typed, Back::KeepName);
            });
            typed->installEventFilter(new NameKeys(
                typed,
                [=](int step) {
                    if (!self)
                        return;
                    if (const std::optional<Record> found = stepped(self->context(), list,
                                                                    codeOf(self->values().value(fieldKey)), step)) {
                        const std::uint16_t code = std::uint16_t(found->integer(list.codeField));
                        self->setValue(fieldKey, code);
                        entry->setProperty("accepted", qlonglong(code));
                        setName(typed, platform::clipped(found->text(list.nameField)));
                    }
                },
                [=] {
                    if (self)
                        pick(*self, entry, nameWidget, fieldKey, list, typed, Back::KeepName);
                }));
        }
        if (kind == CodeEntry::ByCodePicking) {
            entry->installEventFilter(new OnFocus(entry, [=] {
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

    // The first record whose name starts with `text` in the order of the name key.
    static std::optional<Record> firstNamed(WindowContext& context, const CodeList& list, const QString& text)
    {
        FileAccess* file = context.data().file(list.file);
        std::optional<Record> found;
        if (!file)
            return found;
        readKeepingPlace(*file, [&] {
            file->record().clear();
            file->record().setText(list.nameField, text);
            if (file->setPosition(list.nameKey) != Status::Ok || file->next(Report::Quiet) != Status::Ok)
                return;
            const QString name = platform::clipped(file->record().text(list.nameField));
            if (platform::compareSlovenianNoCase(name.left(text.size()), text) == 0)
                found = file->record();
        });
        return found;
    }

    // The record `step` places before (negative) or after the record of `code` in the
    // order of names; the first (or last) one when no record has the code; nothing past
    // either end.
    static std::optional<Record> stepped(WindowContext& context, const CodeList& list, std::uint16_t code, int step)
    {
        FileAccess* file = context.data().file(list.file);
        std::vector<Record> records;  // a code list: a few records
        if (!file)
            return std::nullopt;
        readKeepingPlace(*file, [&] {
            if (file->setToStart(list.nameKey) != Status::Ok)
                return;
            while (file->next(Report::Quiet) == Status::Ok)
                records.push_back(file->record());
        });
        const auto at = std::find_if(records.begin(), records.end(),
                                     [&](const Record& r) { return r.integer(list.codeField) == code; });
        if (at == records.end())
            return records.empty() ? std::nullopt
                                   : std::optional<Record>(step < 0 ? records.back() : records.front());
        const std::ptrdiff_t i = (at - records.begin()) + step;
        if (i < 0 || i >= std::ssize(records))
            return std::nullopt;
        return records[std::size_t(i)];
    }

    // The picker on the record of the code (or the name typed); a completed pick into the
    // field, a cancelled one puts the focus back on `back` (and clears the name when asked).
    static void pick(OptionWindow& window, QLineEdit* entry, QWidget* nameWidget, const QString& fieldKey,
                     const CodeList& list, QWidget* back, Back cancelled)
    {
        WindowContext& context = window.context();
        FileAccess* file = context.data().file(list.file);
        if (!file || window.property("picking").toBool())
            return;
        file->record().clear();
        file->record().setInteger(list.codeField, listCodeOf(window.values().value(fieldKey)));
        if (auto* typed = qobject_cast<QLineEdit*>(nameWidget); typed && back == typed)
            file->record().setText(list.nameField, typed->text());
        window.setProperty("picking", true);
        QPointer<OptionWindow> self(&window);
        WindowContext* called = &context;
        list.picker(context, Request::Select, [=](Response r) {
            if (!self)
                return;
            self->setProperty("picking", false);
            if (r != Response::Completed) {
                if (cancelled == Back::ClearName)
                    setName(nameWidget, {});
                back->setFocus();
                return;
            }
            called->odzivOkna = Response::Cancelled;
            const auto code = std::uint32_t(file->record().integer(list.codeField));
            self->setValue(fieldKey, code);
            entry->setProperty("accepted", qlonglong(code));
            setName(nameWidget, platform::clipped(file->record().text(list.nameField)));
            if (QWidget* next = back->nextInFocusChain())
                next->setFocus();
        });
    }
};

}  // namespace

OptionField codeListField(const QString& fieldKey, const QString& prompt, const QString& picture, const QString& tip,
                          CodeList list, CodeEntry entry)
{
    OptionField f = platform::report::numberField(fieldKey, prompt, picture, tip);
    f.beside = [fieldKey, list = std::move(list), entry](OptionWindow& window, QLineEdit* code, QHBoxLayout* row) {
        CodeListLookup::attach(window, code, row, fieldKey, list, entry);
    };
    return f;
}

QString codeListNameShown(const OptionWindow& window, const QString& fieldKey)
{
    QWidget* name = window.findChild<QWidget*>(nameObject(fieldKey));
    if (auto* typed = qobject_cast<QLineEdit*>(name))
        return typed->text();
    if (auto* shown = qobject_cast<QLabel*>(name))
        return shown->text();
    return {};
}

void installCatalogueReports()
{
    shell::installWindowProcedure(u"OknoIzpisArtikli", OknoIzpisArtikli);
    shell::installWindowProcedure(u"OknoIzpisCenik", OknoIzpisCenik);
    shell::installWindowProcedure(u"OknoIzpisNegativnihZalog", OknoIzpisNegativnihZalog);
    shell::installWindowProcedure(u"IzpisArtiklovIzbranih", IzpisArtiklovIzbranihProcedure);
}

}  // namespace products
