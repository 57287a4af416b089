/*
 * A pocket calculator as a small state machine, with a dialog of buttons over it. Digits, the
 * point and Pi only change the entry; any other button first completes the waiting operation and
 * then does its own work, so chains run from left to right without precedence. The value shown,
 * the first operand, the waiting operator and the two entry flags belong together and change
 * through press. Clicks and keys in the dialog end in the same press, after which the display text
 * is read anew.
 */
#include "shell/calculator.h"

#include "platform/services/qtmessageservice.h"
#include "platform/ui/windowconventions.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace shell {

using platform::Decimal;

namespace {

// Functions with irrational results go through the C library and are rounded back to
// the places a decimal keeps; a result outside their domain (NaN, infinity) is 0.
Decimal inFloatingPoint(double (*function)(double), const Decimal& x)
{
    return Decimal::fromDouble(function(x.toDouble()), Decimal::kMaxScale).normalized();
}

// `base` to the power `exponent`: exact for whole exponents, otherwise in floating
// point. 0 where there is no result (a negative base with a fractional exponent, zero
// to a negative power, as a decimal division by zero gives).
Decimal power(const Decimal& base, const Decimal& exponent)
{
    constexpr long long kLargestExactExponent = 1000;  // beyond it the result saturates anyway
    // An exponent is whole when cutting off its places changes nothing. The limit also keeps the
    // loop below to about ten rounds.
    if (exponent != exponent.truncated(0) || exponent.abs() > Decimal(kLargestExactExponent))
        return Decimal::fromDouble(std::pow(base.toDouble(), exponent.toDouble()), Decimal::kMaxScale).normalized();
    Decimal result = 1;
    Decimal square = base;
    // Squares and multiplies, one round for each binary digit of the exponent. 2 to the 5th: n = 5
    // makes result 2 and square 4, n = 2 makes only square 16, n = 1 makes result 2 * 16 = 32.
    for (long long n = std::llabs(exponent.toInt64()); n > 0; n /= 2) {
        if (n % 2)
            result *= square;
        square *= square;
    }
    // The loop used the absolute exponent, so a negative one is settled here: 2 to the -2nd gives
    // 1 / 4 = 0.25.
    return (exponent.isNegative() ? Decimal(1) / result : result).normalized();
}

}  // namespace

Kalkulator::Kalkulator(const Options& options)
    : title_(!options.keepOwnTitle && !options.title.isEmpty() ? options.title : QStringLiteral("Calculator"))
{
    if (!options.start.isZero() && !options.forceNewEntry) {
        // The start value is a number being typed: the next digit extends it.
        display_ = options.start.normalized();
        newEntry_ = false;
        // A start value with places continues behind its point: after 12.5 the digit 3 gives
        // 12.53, while after 12 it gives 123.
        pointPending_ = display_.scale() > 0;
    }
}

// The list is built once, at the first call, and shared afterwards. The dialog searches it by
// button and uses the hit unchecked, so a button added to kLayout needs an entry here too; the
// order of the entries does not matter.
const std::vector<Kalkulator::ButtonText>& Kalkulator::buttonTexts()
{
    static const std::vector<ButtonText> texts = [] {
        std::vector<ButtonText> list;
        for (int d = 0; d <= 9; ++d)
            list.push_back({digit(d), QString::number(d), {}});
        list.insert(list.end(), {
            {Button::Point, ".", {}},
            {Button::ClearEntry, "CE", "Clear"},
            {Button::Pi, QStringLiteral("π"), "Pi"},
            {Button::Sign, "+/-", "Change Sign"},
            {Button::Square, QStringLiteral("x²"), "Square"},
            {Button::Root, QStringLiteral("√"), "Square Root"},
            {Button::Reciprocal, "1/x", "Reciprocal"},
            {Button::Times10, "10X", "Times 10"},
            {Button::Percent, "%", "Percent"},
            {Button::Lg, " lg", {}},
            {Button::Ln, " ln", "Ln"},
            {Button::MemoryRecall, "MR", {}},
            {Button::MemoryStore, " M", {}},
            {Button::MemoryAdd, " M+", "Add To Memmory"},
            {Button::Add, "+", "Add"},
            {Button::Subtract, "-", "Subtract"},
            {Button::Multiply, "x", "Multiply"},
            {Button::Divide, "/", "Divide"},
            {Button::Power, "Exp", "Power"},
            {Button::Equals, "=", {}},
        });
        return list;
    }();
    return texts;
}

void Kalkulator::press(Button button)
{
    // Relies on the digits standing first in the enumeration, in rising order; a button declared
    // before them would be taken for a digit.
    if (button <= Button::Digit9) {
        enterDigit(static_cast<int>(button) - static_cast<int>(Button::Digit0));
        return;
    }
    // The point only sets a flag, and the display changes with the next digit: 5, point, 2 shows 5
    // until the 2 makes it 5.2.
    if (button == Button::Point) {
        pointPending_ = true;
        return;
    }
    if (button == Button::Pi) {
        // 3141592654 with 9 places is 3.141592654. The return leaves a waiting operator in place,
        // so Pi can serve as the second operand, as in 2 x Pi.
        display_ = Decimal::fromScaled(3141592654, 9);
        newEntry_ = true;
        return;
    }
    if (button == Button::ClearEntry) {
        // Right after an operator, CE takes the operator back.
        if (newEntry_)
            pending_ = Operator::None;
        display_ = Decimal();
    }
    // This has to precede apply, which may overwrite first_ and pending_. In 2 + 3 x 4 = the "x"
    // first makes 5, then stores it as first operand, and "=" gives 20. Functions of one number
    // also act on the completed result: 2 + 9 followed by the root takes the root of 11.
    completePending(button == Button::Percent);
    apply(button);
    // What is shown now counts as a result, so the next digit replaces it; without this a 5 typed
    // after 20 would make 205.
    newEntry_ = true;
    pointPending_ = false;
}

void Kalkulator::enterDigit(int d)
{
    Decimal entered;
    if (newEntry_) {
        // A first digit after the point becomes a tenth, so 5 gives 0.5. The point flag stays set,
        // which sends the following digits to the further places.
        entered = pointPending_ ? Decimal::fromScaled(d, 1) : Decimal(d);
    } else {
        // The digit is appended to the number as it is typed; its scale counts the
        // places typed so far, zeros included.
        const int signedDigit = display_.isNegative() ? -d : d;
        entered = pointPending_ ? display_ + Decimal::fromScaled(signedDigit, display_.scale() + 1)
                                : display_ * 10 + signedDigit;
        // Checked before anything is stored, so a digit too many is dropped and the entry stays as
        // it was.
        if (static_cast<int>(entered.toString().size()) > kDisplayWidth)
            return;  // the display is full
    }
    display_ = entered;
    newEntry_ = false;
}

// Computes first_ (operator) display_ into display_ and clears the operator. Right after an
// operator the display still holds the first operand, so 5 + = gives 10. With no operator waiting
// nothing changes, not even for "%".
void Kalkulator::completePending(bool percent)
{
    if (pending_ == Operator::None)
        return;
    if (percent) {
        // The entry becomes that percentage of the first operand. For + and - the operation then
        // goes on with it: 200 + 10 % makes 20 and then 220. The other operators end with the
        // share itself: 200 x 10 % gives 20.
        display_ = (display_ * first_ / 100).normalized();
        if (pending_ != Operator::Add && pending_ != Operator::Subtract) {
            pending_ = Operator::None;
            return;
        }
    }
    switch (pending_) {
    case Operator::None: break;
    case Operator::Add: display_ = first_ + display_; break;
    case Operator::Subtract: display_ = first_ - display_; break;
    case Operator::Multiply: display_ = first_ * display_; break;
    case Operator::Divide:
        // Division by zero is skipped, which leaves the 0 that was typed on the display.
        if (!display_.isZero())
            display_ = first_ / display_;
        break;
    case Operator::Power: display_ = power(first_, display_); break;
    }
    display_ = display_.normalized();
    // With the operator cleared, a second "=" does not repeat the operation.
    pending_ = Operator::None;
}

// Runs after completePending, so display_ is already the completed value: 2 + 3 followed by M+
// adds 5 to the memory.
void Kalkulator::apply(Button button)
{
    // The shown number becomes the first operand and stays on the display until the next digit
    // replaces it.
    const auto choose = [this](Operator op) {
        first_ = display_;
        pending_ = op;
    };
    switch (button) {
    case Button::Sign: display_ = -display_; break;
    case Button::Square: display_ = (display_ * display_).normalized(); break;
    case Button::Root: display_ = inFloatingPoint(std::sqrt, display_); break;
    case Button::Reciprocal:
        if (!display_.isZero())
            display_ = Decimal(1) / display_;
        break;
    case Button::Times10: display_ = (display_ * 10).normalized(); break;
    case Button::Lg: display_ = inFloatingPoint(std::log10, display_); break;
    case Button::Ln: display_ = inFloatingPoint(std::log, display_); break;
    case Button::MemoryRecall: display_ = memory_; break;
    case Button::MemoryStore: memory_ = display_; break;
    case Button::MemoryAdd: memory_ += display_; break;
    case Button::Add: choose(Operator::Add); break;
    case Button::Subtract: choose(Operator::Subtract); break;
    case Button::Multiply: choose(Operator::Multiply); break;
    case Button::Divide: choose(Operator::Divide); break;
    case Button::Power: choose(Operator::Power); break;
    default: break;  // CE, "%" and "=" have done their part
    }
}

// Only the text is shortened; display_ keeps all its places for further calculation.
QString Kalkulator::display() const
{
    QString text = QString::fromStdString(display_.toString());
    if (text.size() <= kDisplayWidth)
        return text;
    // As many places as fit beside the whole part and the point.
    const qsizetype wholeChars = text.indexOf(u'.');
    // The position of the point equals the number of characters before it, a minus sign included.
    // Were the width 10, 3.141592653589 would have 1 such character and keep 10 - 1 - 1 = 8
    // places: 3.14159265.
    if (wholeChars >= 0 && wholeChars < kDisplayWidth) {
        const int places = std::max<int>(0, kDisplayWidth - int(wholeChars) - 1);
        text = QString::fromStdString(display_.rounded(places).normalized().toString());
        if (text.size() <= kDisplayWidth)
            return text;
    }
    // A whole part that does not fit is replaced by "#" signs, since cutting digits off would show
    // a different number.
    return QString(kDisplayWidth, u'#');
}

namespace {

// Rows count from the first row of buttons; the dialog adds 1 because its grid row 0 holds the
// display.
struct Place {
    Kalkulator::Button button;
    int row, column;
};

// The buttons as the window lays them out.
constexpr Place kLayout[] = {
    {Kalkulator::Button::MemoryRecall, 0, 0}, {Kalkulator::Button::MemoryStore, 0, 1},
    {Kalkulator::Button::MemoryAdd, 0, 2},    {Kalkulator::Button::ClearEntry, 0, 3},
    {Kalkulator::Button::Pi, 1, 0},           {Kalkulator::Button::Square, 1, 1},
    {Kalkulator::Button::Root, 1, 2},         {Kalkulator::Button::Reciprocal, 1, 3},
    {Kalkulator::Button::Times10, 2, 0},      {Kalkulator::Button::Percent, 2, 1},
    {Kalkulator::Button::Lg, 2, 2},           {Kalkulator::Button::Ln, 2, 3},
    {Kalkulator::Button::Digit7, 3, 0},       {Kalkulator::Button::Digit8, 3, 1},
    {Kalkulator::Button::Digit9, 3, 2},       {Kalkulator::Button::Divide, 3, 3},
    {Kalkulator::Button::Digit4, 4, 0},       {Kalkulator::Button::Digit5, 4, 1},
    {Kalkulator::Button::Digit6, 4, 2},       {Kalkulator::Button::Multiply, 4, 3},
    {Kalkulator::Button::Digit1, 5, 0},       {Kalkulator::Button::Digit2, 5, 1},
    {Kalkulator::Button::Digit3, 5, 2},       {Kalkulator::Button::Subtract, 5, 3},
    {Kalkulator::Button::Digit0, 6, 0},       {Kalkulator::Button::Point, 6, 1},
    {Kalkulator::Button::Sign, 6, 2},         {Kalkulator::Button::Add, 6, 3},
    {Kalkulator::Button::Power, 7, 0},        {Kalkulator::Button::Equals, 7, 1},
};

// Keys that press a button: digits, the point (or a comma), operators, Enter for "=",
// Delete for "CE".
std::optional<Kalkulator::Button> buttonForKey(const QKeyEvent& event)
{
    using B = Kalkulator::Button;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Equal: return B::Equals;
    case Qt::Key_Delete: return B::ClearEntry;
    case Qt::Key_Period:
    case Qt::Key_Comma: return B::Point;
    case Qt::Key_Plus: return B::Add;
    case Qt::Key_Minus: return B::Subtract;
    case Qt::Key_Asterisk: return B::Multiply;
    case Qt::Key_Slash: return B::Divide;
    case Qt::Key_Percent: return B::Percent;
    default: break;
    }
    // Works because Qt numbers Key_0 to Key_9 consecutively. The keypad modifier is not looked at,
    // so both sets of digit keys count.
    if (event.key() >= Qt::Key_0 && event.key() <= Qt::Key_9)
        return Kalkulator::digit(event.key() - Qt::Key_0);
    return std::nullopt;
}

}  // namespace

KalkulatorDialog::KalkulatorDialog(const Kalkulator::Options& options, QWidget* parent)
    : QDialog(parent), kalkulator_(options)
{
    setWindowTitle(kalkulator_.title());
    // Enter is the calculator's "=", not a move to the next control.
    platform::ui::declareOwnKeys(*this, platform::ui::OwnKey::Enter);
    auto* layout = new QGridLayout(this);
    display_ = new QLineEdit;
    display_->setReadOnly(true);
    // Neither the display nor the buttons take the focus, so typed keys arrive at the dialog's
    // keyPressEvent instead of at a child.
    display_->setFocusPolicy(Qt::NoFocus);
    display_->setAlignment(Qt::AlignRight);
    // display() returns at most this many characters, so the limit does not cut its text.
    display_->setMaxLength(Kalkulator::kDisplayWidth);
    layout->addWidget(display_, 0, 0, 1, 4);
    for (const Place& place : kLayout) {
        const auto& texts = Kalkulator::buttonTexts();
        const auto text = std::find_if(texts.begin(), texts.end(),
                                       [&place](const Kalkulator::ButtonText& t) { return t.button == place.button; });
        auto* button = new QPushButton(text->caption);
        button->setToolTip(text->tip);
        button->setFocusPolicy(Qt::NoFocus);
        // Push buttons in a QDialog are auto-default unless told otherwise, and would then compete
        // for Enter.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, b = place.button] { press(b); });
        // "=" fills columns 1 to 3 of the last row, beside "Exp" in column 0.
        const int span = place.button == Kalkulator::Button::Equals ? 3 : 1;
        layout->addWidget(button, 1 + place.row, place.column, 1, span);
    }
    display_->setText(kalkulator_.display());
}

// The meeting point of clicks and keys; the text is refreshed after each press, even one that
// changes only a flag.
void KalkulatorDialog::press(Kalkulator::Button button)
{
    kalkulator_.press(button);
    display_->setText(kalkulator_.display());
}

void KalkulatorDialog::keyPressEvent(QKeyEvent* event)
{
    if (const auto button = buttonForKey(*event))
        press(*button);
    else
        QDialog::keyPressEvent(event);  // Esc closes
}

void openKalkulator(QWidget* caller, const Kalkulator::Options& options,
                    std::function<void(const platform::Decimal&)> done)
{
    // Both functions own what they need, a copy of the options and the moved callback, and hold no
    // references to this call's arguments.
    platform::openWindowDialog(
        caller, [options](QWidget* parent) { return new KalkulatorDialog(options, parent); },
        [done = std::move(done)](QDialog* dialog) {
            // Without a dialog there is no result and done is not called. The cast holds because
            // the function above creates nothing but a KalkulatorDialog.
            if (dialog)
                done(static_cast<KalkulatorDialog*>(dialog)->kalkulator().result());
        });
}

}  // namespace shell
