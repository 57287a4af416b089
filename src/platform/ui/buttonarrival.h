#pragma once
// The checks of a button made as the user arrives on it, and again at its press: the one
// step that hand-built windows and the lists (ListButtons::check, ListExtraButton::check)
// attach to a button whose action has conditions.
//
// - Tab or Shift+Tab arriving on the button (and a mnemonic that only moves the focus to
//   it, unless Mnemonic::OnlyMoves) runs its checks once the focus has settled, never
//   inside the change of the focus. A refusal is told as the checks tell it (a message, a
//   beep) and the checks move the focus where it belongs.
// - A click that gives the button the focus is checked once, as the mouse is let go
//   (wherever it is let go): refused, the click presses nothing; passed, it presses the
//   button (when let go over it) without checking again, also when the message of a
//   warning that passes took the button's pressed state.
// - Every press (a click on the button that has the focus, Space, its shortcut, a
//   window's key, press()) runs the checks first and, when they pass, the button's
//   action: so the keys that press the button without giving it the focus are checked
//   too. The checks that passed as the user arrived stand for the first press that
//   follows while the button keeps the focus: a warning is told once.
// - A press before the arrival's checks ran checks at the press only; a press while
//   the checks are telling does nothing.
// - The focus given to the button by the program or given back to it (a message or a
//   picker closed, the window activated) checks nothing; the focus leaving for a
//   message or a pop-up keeps what was checked.

#include <cstdint>
#include <functional>

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QMouseEvent;

namespace platform::ui {

class ButtonArrival : public QObject {
public:
    enum class Moment : std::uint8_t {
        Arrival,  // the focus arrived by Tab, backtab or a mnemonic
        Press,    // the button is pressed (a click that gave it the focus included)
    };
    // A mnemonic shared by several buttons moves the focus among them without a press.
    enum class Mnemonic : std::uint8_t {
        Arrives,    // such a move is an arrival and checks
        OnlyMoves,  // it checks nothing (a list's buttons)
    };
    // `checks`: true when they pass (else the refusal was told), told the moment they
    // run at; `action`: the press after the checks passed. Owned by the button; the
    // button's clicked signal presses through it (connect no action of its own).
    using Checks = std::function<bool(Moment)>;
    static ButtonArrival* attach(QAbstractButton& button, Checks checks, std::function<void()> action,
                                 Mnemonic mnemonic = Mnemonic::Arrives);

    // The press as the button's click makes it (tests and windows that press it).
    void press();
    // What the checks judged has changed while the button kept the focus (a list's
    // highlighted row moved under it): the checks that passed no longer stand for the
    // next press.
    void forget() { passed_ = false; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ButtonArrival(QAbstractButton& button, Checks checks, std::function<void()> action, Mnemonic mnemonic);
    void arrived();
    bool released(const QMouseEvent& event);  // true: the release is taken

    QPointer<QAbstractButton> button_;
    Checks checks_;
    std::function<void()> action_;
    Mnemonic mnemonic_;
    bool pending_ = false;      // the focus arrived: the arrival's checks are due
    bool clickedInto_ = false;  // the focus came by the mouse: its release checks
    bool mouseDown_ = false;    // the left button went down on the button, not yet let go
    bool passed_ = false;       // the checks passed for the focus the button holds
    bool checking_ = false;     // the checks are telling
};

}  // namespace platform::ui
