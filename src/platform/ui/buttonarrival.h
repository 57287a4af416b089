#pragma once
// The checks of a button made as the user arrives on it, and again at its press.
//
// The user arriving on the button (Tab, Shift+Tab, a click, a mnemonic that only moves
// the focus) runs its checks once the focus has settled: a refusal is told as the checks
// tell it (a message, a beep) and the checks move the focus where it belongs. A press runs
// the checks again and, when they pass, the button's action: so the keys that press the
// button without passing the focus to it (its shortcut, Space on the button, a window's
// key) are checked too. One user action is told once: a click whose press comes before
// the focus has settled is checked at the press only, and a press while the arrival's
// checks are still telling does nothing. The focus coming back to the button (a message
// or a picker closed, the window activated) checks nothing.

#include <cstdint>
#include <functional>

#include <QObject>
#include <QPointer>

class QAbstractButton;

namespace platform::ui {

class ButtonArrival : public QObject {
public:
    enum class Moment : std::uint8_t { Arrival, Press };
    // `checks`: true when they pass (else the refusal was told), told the moment they
    // run at; `action`: the press after the checks passed. Owned by the button.
    using Checks = std::function<bool(Moment)>;
    static ButtonArrival* attach(QAbstractButton& button, Checks checks, std::function<void()> action);

    // The press as the button's click makes it (tests and windows that press it).
    void press();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ButtonArrival(QAbstractButton& button, Checks checks, std::function<void()> action);
    void arrived();

    QPointer<QAbstractButton> button_;
    Checks checks_;
    std::function<void()> action_;
    bool pressedSinceArrival_ = false;  // a press came before the arrival's checks ran
    bool checking_ = false;             // the arrival's checks are telling
};

}  // namespace platform::ui
