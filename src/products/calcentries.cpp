/*
 * Gives the calculation dialogs their number entries, read-only result fields and keys. An entry
 * shows a value through its picture and hands an edited number to its `left` callback when the
 * focus goes. The dialog collects the typed values first, opens the calculator, and shows its
 * values anew once a result comes back.
 */
#include "products/calcentries.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "shell/calculator.h"

namespace products::calc {

NumberEntry::NumberEntry(QString picture, QWidget* parent)
    : QLineEdit(parent), picture_(platform::Picture::parse(picture))
{
    setAlignment(Qt::AlignRight);
}

void NumberEntry::show(const platform::Decimal& value)
{
    setText(picture_.format(value).trimmed());
    // typed() relies on this flag: a value put in by the program must not count as typed.
    setModified(false);
}

std::optional<platform::Decimal> NumberEntry::typed() const
{
    if (!isModified())
        return std::nullopt;
    // An entry the user emptied counts as 0, whereas an untouched one gives nothing.
    if (text().trimmed().isEmpty())
        return platform::Decimal();
    return picture_.deformatNumber(text());
}

void NumberEntry::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Typing replaces the value shown, as in every entry of the old windows.
    QMetaObject::invokeMethod(this, &QLineEdit::selectAll, Qt::QueuedConnection);
    if (entered)
        entered();
}

void NumberEntry::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The modified flag stays set until show() runs, so without it the same number is reported
    // again at the next loss of focus.
    if (left)
        left(typed());
}

void NumberEntry::keyPressEvent(QKeyEvent* event)
{
    // Enter moves on, as Tab does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Returning without the base call keeps Enter from reaching the dialog, where it would
        // press the default button.
        focusNextChild();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

QLineEdit* displayField(const QString& text, QWidget* parent)
{
    auto* field = new QLineEdit(text, parent);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    return field;
}

QLineEdit* addCalculatorLine(QBoxLayout& into, const QString& prompt, const QString& resultPrompt, QObject* receiver,
                             std::function<void()> open)
{
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(prompt));
    auto* f8 = new QPushButton(QStringLiteral("[F8]"));
    // Inside a QDialog a push button is auto-default, so Enter could otherwise open the
    // calculator.
    f8->setAutoDefault(false);
    QObject::connect(f8, &QPushButton::clicked, receiver, std::move(open));
    line->addWidget(f8);
    line->addWidget(new QLabel(resultPrompt));
    auto* result = new QLineEdit;
    result->setReadOnly(true);
    result->setAlignment(Qt::AlignRight);
    line->addWidget(result);
    into.addLayout(line);
    return result;
}

void showResult(QLineEdit& field, const platform::Decimal& value)
{
    field.setText(platform::Picture::parse(u"@n15`4B").format(value).trimmed());
}

QString vatMissingText(std::int64_t code)
{
    return QStringLiteral("Stopnja DDV s šifro %1 ne obstaja !||Cene bodo izračunane brez DDV (0 %).").arg(code);
}

void CalculationDialog::openCalculator()
{
    // Must come first: showValues() later rewrites the entries, and a number still being typed
    // would be lost.
    takeScreenValues();
    // The dialog may be gone when the value arrives; the QPointer is then null and the value is
    // dropped.
    shell::openKalkulator(this, {}, [self = QPointer(this)](const platform::Decimal& value) {
        if (!self)
            return;
        self->takeResult(value);
        self->showValues();
    });
}

void CalculationDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F8) {
        openCalculator();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace products::calc
