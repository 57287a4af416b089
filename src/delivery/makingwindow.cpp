/*
 * Shared parts of the windows that make documents: a frame for the window's lifetime, the choice
 * of a representative, and helpers that build and fill the entry rows. The frame puts its mark
 * into the context's values while it is open and puts the earlier one back on close, so open and
 * close go in pairs. Pickers run through the frame, which drops an answer that arrives after it
 * has closed or gone. Typed and picked representatives both end in one read of SFPRODAJ, which
 * keeps code, name and tax number together. The date helpers share one picture for showing and
 * reading.
 */
#include "delivery/makingwindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include "codelists/salesreps.h"
#include "codelists/transactionkinds.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/qtmessageservice.h"
#include "platform/ui/calendarpopup.h"
#include "platform/ui/datefield.h"
#include "platform/ui/displayfield.h"
#include "platform/ui/lookup.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace delivery {

using platform::data::Record;
using platform::data::Value;
using platform::ui::Continuation;
using platform::ui::Response;
using platform::ui::WindowProcedure;

// The procedure installed under the name wins; a missing or empty entry falls back to the built
// one.
WindowProcedure procedureOr(const QString& name, WindowProcedure built)
{
    const WindowProcedure* installed = shell::windowProcedure(name);
    return installed && *installed ? *installed : std::move(built);
}

// --- the frame ------------------------------------------------------------------------------

void MakingFrame::open(const QString& mark, std::function<void()> cancel)
{
    open_ = true;
    // Read before the insert below, which overwrites it. A second open without a close would save
    // the frame's own mark as the one to restore.
    markBefore_ = context_.values.value(codelists::contextkey::OznakaSfvrpromDokumenta);
    context_.values.insert(codelists::contextkey::OznakaSfvrpromDokumenta, mark);
    ticket_ = context_.windowOpened(std::move(cancel));
}

void MakingFrame::close()
{
    open_ = false;
    // An invalid value means there was no mark before, so the key is removed rather than left
    // holding an empty value.
    if (markBefore_.isValid())
        context_.values.insert(codelists::contextkey::OznakaSfvrpromDokumenta, markBefore_);
    else
        context_.values.remove(codelists::contextkey::OznakaSfvrpromDokumenta);
    // The ticket is zeroed before the call is made, so a repeated close reports the window closed
    // only once.
    if (ticket_)
        context_.windowClosed(std::exchange(ticket_, 0));
}

// On a closed frame nothing runs, not even `done`. Otherwise `answered` runs only if the frame is
// still open when the picker answers, while `done` runs either way and so must not rely on the
// frame.
void MakingFrame::pick(const WindowProcedure& picker, std::function<void(Response)> answered, Continuation done)
{
    if (!open_)
        return;
    // The picker may answer after the frame is destroyed. The weak pointer is tested first because
    // `open_` is itself a member and can be read only while the frame lives.
    std::weak_ptr<int> alive = life_;
    picker(context_, platform::ui::Request::Select,
           [this, alive, answered = std::move(answered), done = std::move(done)](Response r) {
               if (!alive.expired() && open_)
                   answered(r);
               if (done)
                   done(r);
           });
}

// --- the representative ---------------------------------------------------------------------

void RepresentativeChoice::set(std::uint16_t code)
{
    // Code 0 means no representative and is not looked up. A code without a record ends the same
    // way: code 0 with an empty name and tax number.
    const auto rep = code == 0 ? std::nullopt
                               : shell::readAside(*context_.data().file(u"SFPRODAJ"), u"SFPRODAJ:SIFRAKLJUC",
                                                  [code](Record& r) { r.setInteger(u"SIFRA", code); });
    code_ = rep ? code : 0;
    name_ = rep ? rep->text(u"IME") : QString();
    taxNumber_ = rep ? rep->text(u"DAVCNASTEV") : QString();
}

// The lookup writes to a local code instead of the members; `set` then reads the matching name and
// tax number. It runs whatever the outcome, so an untouched code just reads the current
// representative again.
bool RepresentativeChoice::typeName(const QString& text)
{
    platform::ui::LookupDeclaration byName = codelists::salesRepLookup({});
    std::uint16_t code = code_;
    byName.targetGet = [&code] { return Value{std::int64_t{code}}; };
    byName.targetSet = [&code](const Value& v) {
        const auto* c = std::get_if<std::int64_t>(&v);
        code = c ? static_cast<std::uint16_t>(*c) : 0;
    };
    const platform::ui::TypedName typed = platform::ui::LookupField(byName, context_).typeName(text);
    set(code);
    return typed == platform::ui::TypedName::Found;
}

// Relies on the picker having left the chosen row in the SFPRODAJ record buffer.
void RepresentativeChoice::takePicked()
{
    set(static_cast<std::uint16_t>(context_.data().file(u"SFPRODAJ")->record().integer(u"SIFRA")));
}

// The callback holds `this`, but the frame's check covers only the frame, so this object must live
// as long as the frame does.
void RepresentativeChoice::pick(MakingFrame& frame, const WindowProcedure& picker, std::function<void()> changed,
                                Continuation done)
{
    frame.pick(
        picker ? picker : procedureOr(QStringLiteral("BrowseSFPRODAJ"), codelists::BrowseSFPRODAJ),
        [this, changed = std::move(changed)](Response r) {
            if (r != Response::Completed)
                return;
            // Taken before `changed` runs, so that it sees the new representative.
            takePicked();
            changed();
        },
        std::move(done));
}

// --- the views ------------------------------------------------------------------------------

const platform::Picture& makingDatePicture()
{
    static const platform::Picture p = platform::Picture::parse(QStringLiteral("@d06."));
    return p;
}

// Moves the caller's `row` on by one, so successive calls stack: starting at 0, two calls fill
// rows 0 and 1.
void addLabelledRow(QWidget* view, QGridLayout* grid, int& row, const QString& label, QWidget* field)
{
    grid->addWidget(new QLabel(label, view), row, 0);
    grid->addWidget(field, row++, 1);
}

void addLabelledRow(QWidget* view, QGridLayout* grid, int& row, const QString& label, QLayout* fields)
{
    grid->addWidget(new QLabel(label, view), row, 0);
    grid->addLayout(fields, row++, 1);
}

QLineEdit* nameEntry(QWidget* parent, int length)
{
    auto* field = new QLineEdit(parent);
    field->setMaxLength(length);
    field->setToolTip(platform::ui::LookupField::kNameTip);
    return field;
}

QToolButton* pickerButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(Qt::DownArrow);
    return button;
}

void onNameTyped(QLineEdit* field, std::function<QString()> current, std::function<void(const QString&)> type,
                 std::function<void()> refresh)
{
    QObject::connect(field, &QLineEdit::editingFinished, field,
                     [field, current = std::move(current), type = std::move(type), refresh = std::move(refresh)] {
                         // A name counts as typed only if the user edited it and it differs beyond
                         // outer spaces: "ABC " over "ABC" does not call `type`.
                         if (field->isModified() && field->text().trimmed() != current().trimmed())
                             type(field->text());
                         // Cleared before the refresh, because showName leaves a focused, modified
                         // field alone and Enter keeps the focus.
                         field->setModified(false);
                         refresh();
                     });
}

void showName(QLineEdit* field, const QString& text)
{
    if (!field->hasFocus() || !field->isModified())
        field->setText(platform::clipped(text));
}

void onDateTyped(QLineEdit* field, std::function<platform::DayNumber()> current,
                 std::function<void(platform::DayNumber)> set)
{
    QObject::connect(field, &QLineEdit::editingFinished, field,
                     [field, current = std::move(current), set = std::move(set)] {
                         // Unreadable text or an unchanged day sets nothing.
                         if (const auto day = makingDatePicture().deformatDate(field->text()); day && *day != current())
                             set(*day);
                     });
}

void showDate(QLineEdit* field, platform::DayNumber day)
{
    // Any focused field is left alone, edited or not, so a half-typed date is not overwritten.
    if (!field->hasFocus())
        field->setText(makingDatePicture().format(static_cast<long long>(day)).trimmed());
}

MakingButtons addMakingButtons(QHBoxLayout* row, QWidget* parent)
{
    MakingButtons b{new QPushButton(QStringLiteral("IZDELAJ"), parent),
                    new QPushButton(QStringLiteral("PREKLIČI"), parent)};
    row->addStretch();
    row->addWidget(b.make);
    row->addWidget(b.cancel);
    return b;
}

void NewDocumentRows::add(QWidget* view, QGridLayout* grid, int& row, const QString& numberPrompt)
{
    salesType = platform::ui::displayField(view, 4);
    addLabelledRow(view, grid, row, QStringLiteral("Vrsta prodaje:"), salesType);
    number = platform::ui::displayField(view, 10);
    date = new QLineEdit(view);
    date->setMaxLength(10);
    date->setObjectName(QStringLiteral("GLO:DATUMSTORITVE"));
    calendar = platform::ui::DateField::makeButton(view);
    // F6 and the button open the calendar on the date; a date chosen is taken as typed.
    platform::ui::DateField::attach(*date, makingDatePicture(), calendar);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(number);
    numberRow->addWidget(date);
    numberRow->addWidget(calendar);
    addLabelledRow(view, grid, row, numberPrompt, numberRow);
}

// Needs `add` first, which creates the widgets. Without a proposed number the field is blank, not
// 0.
void NewDocumentRows::show(const QString& salesTypeText, const QString& mark, std::optional<std::int32_t> proposed,
                           platform::DayNumber day)
{
    salesType->setText(salesTypeText + QStringLiteral("  ") + mark);
    number->setText(proposed ? QString::number(*proposed) : QString());
    showDate(date, day);
}

void showMakingView(QWidget* owner, const std::function<QDialog*(QWidget* parent)>& make)
{
    platform::openWindowDialog(owner, make, [](QDialog*) {});
}

QLabel* addDocumentNameRow(QWidget* view, QGridLayout* grid, int& row)
{
    QLabel* name = platform::ui::displayField(view, 40);
    addLabelledRow(view, grid, row, QStringLiteral("Naziv dokumenta:"), name);
    return name;
}

QLineEdit* addRemarkRow(QWidget* view, QGridLayout* grid, int& row)
{
    auto* remark = new QLineEdit(view);
    remark->setMaxLength(80);
    addLabelledRow(view, grid, row, QStringLiteral("Opombe dokumenta:"), remark);
    return remark;
}

void pickMakingDate(QLineEdit* field, std::function<bool()> open, std::function<void(platform::DayNumber)> set)
{
    platform::ui::openCalendarPopup(
        field, field->text(), makingDatePicture(),
        [field = QPointer<QLineEdit>(field), open = std::move(open), set = std::move(set)](const QString& chosen) {
            // The calendar may answer after the field is gone or the window closed; the field is
            // tested first, so `open` is not called without it.
            if (!field || chosen.isEmpty() || !open())
                return;
            field->setText(chosen);
            // setText does not emit editingFinished, so the day is handed over here.
            if (const auto day = makingDatePicture().deformatDate(chosen))
                set(*day);
        });
}

}  // namespace delivery
