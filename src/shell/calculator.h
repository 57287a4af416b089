#pragma once
// The calculator pop-up of the price calculations: a small calculator whose
// display value goes back to the caller when the user closes its window.
//
// Kalkulator is the calculator itself, driven by its buttons (tests press them
// directly); KalkulatorDialog shows it; openKalkulator opens the dialog for a window
// and hands back the display value when it closes. All arithmetic is exact decimal;
// only the square root, the logarithms and powers with a fractional exponent are
// computed in floating point and rounded back.

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

#include "platform/core/decimal.h"

class QLineEdit;

namespace shell {

class Kalkulator {
public:
    enum class Button {
        Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
        Point, ClearEntry, Pi, Sign, Square, Root, Reciprocal, Times10, Percent, Lg, Ln,
        MemoryRecall, MemoryStore, MemoryAdd,
        Add, Subtract, Multiply, Divide, Power, Equals,
    };
    struct ButtonText {
        Button button;
        QString caption;
        QString tip;
    };

    static constexpr int kDisplayWidth = 15;  // characters of the display
    static constexpr int kResultPlaces = 4;   // places of the value handed back

    struct Options {
        QString title;                 // shown instead of "Calculator" unless keepOwnTitle
        bool keepOwnTitle = false;
        platform::Decimal start;       // the display's first value
        bool forceNewEntry = false;    // the first digit replaces the start value
    };

    Kalkulator() : Kalkulator(Options{}) {}
    explicit Kalkulator(const Options& options);

    static Button digit(int d) { return static_cast<Button>(static_cast<int>(Button::Digit0) + d); }
    // Caption and tip of every button.
    static const std::vector<ButtonText>& buttonTexts();

    const QString& title() const { return title_; }
    void press(Button button);

    // The display value as the display shows it: at most kDisplayWidth characters,
    // with as many places as fit; "#" all over when even the whole part does not fit.
    QString display() const;
    const platform::Decimal& value() const { return display_; }
    // What the caller gets: the display value with kResultPlaces places.
    platform::Decimal result() const { return display_.withScale(kResultPlaces); }

private:
    enum class Operator { None, Add, Subtract, Multiply, Divide, Power };

    void enterDigit(int d);
    void completePending(bool percent);
    void apply(Button button);

    QString title_;
    platform::Decimal display_;
    platform::Decimal first_;
    platform::Decimal memory_;
    Operator pending_ = Operator::None;
    bool newEntry_ = true;
    bool pointPending_ = false;  // the next digit goes after the point
};

class KalkulatorDialog : public QDialog {
    Q_OBJECT
public:
    explicit KalkulatorDialog(const Kalkulator::Options& options, QWidget* parent = nullptr);
    const Kalkulator& kalkulator() const { return kalkulator_; }
    void press(Kalkulator::Button button);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Kalkulator kalkulator_;
    QLineEdit* display_ = nullptr;
};

// Opens the calculator for `caller`'s window (blocking only that window) and returns
// at once; `done` gets the display value with 4 places when the calculator closes. It
// is not called when the caller's window closes first.
void openKalkulator(QWidget* caller, const Kalkulator::Options& options,
                    std::function<void(const platform::Decimal&)> done);

}  // namespace shell
