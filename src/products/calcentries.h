#pragma once
// What the price calculators' windows share: number entries that show their value
// through a picture and tell when they are entered and left, Enter acting as Tab,
// the keys of a calculation window, its warning of a VAT code without a rate, and
// finding a calculator's dialog open for a window context.

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QLineEdit>
#include <QString>

#include <cstdint>
#include <functional>

#include "platform/core/decimal.h"
#include "platform/core/picture.h"

namespace products::calc {

// A number entry. `entered` runs when it receives the focus; `left` when it loses it,
// with the typed value when the user edited the text (nothing when not, or when the
// text is not a number, which then shows the value again).
class NumberEntry : public QLineEdit {
public:
    NumberEntry(QString picture, QWidget* parent = nullptr);

    void show(const platform::Decimal& value);
    // The typed value when the text was edited since it was last shown.
    std::optional<platform::Decimal> typed() const;

    std::function<void()> entered;
    std::function<void(std::optional<platform::Decimal>)> left;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    platform::Picture picture_;
};

// A shown value: the picture's text in a read-only field that never takes the focus.
QLineEdit* displayField(const QString& text, QWidget* parent = nullptr);

// The calculator line of a calculator window: `prompt`, the button "[F8]" that runs
// `open`, and after `resultPrompt` the field that shows the calculator's last value
// (returned; showResult fills it).
QLineEdit* addCalculatorLine(QBoxLayout& into, const QString& prompt, const QString& resultPrompt, QObject* receiver,
                             std::function<void()> open);
void showResult(QLineEdit& field, const platform::Decimal& value);

// The warning of a calculation whose product's VAT code `code` has no record: it works
// at 0 % (title " OPOZORILO").
QString vatMissingText(std::int64_t code);

// A calculation window: "[F8]" opens the calculator pop-up, whose value the window
// takes (after what was typed), and Esc closes the window as its frame's close does,
// not as its cancel button.
class CalculationDialog : public QDialog {
public:
    using QDialog::QDialog;

    // "[F8]": the calculator pop-up; its value goes into the result field.
    void openCalculator();

protected:
    // The typed values taken into the calculation, nothing worked out.
    virtual void takeScreenValues() = 0;
    virtual void showValues() = 0;
    // The calculator's value kept in the result field.
    virtual void takeResult(const platform::Decimal& value) = 0;

    void keyPressEvent(QKeyEvent* event) override;
};

// The dialog of type T shown for `context` (its context() is that one), the one opened
// last; nullptr when none.
template <class T, class Context>
T* openDialogFor(const Context& context)
{
    T* found = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = dynamic_cast<T*>(w); d && d->isVisible() && &d->context() == &context)
            found = d;
    return found;
}

}  // namespace products::calc
