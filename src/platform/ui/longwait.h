#pragma once
// A read of the store that the window must wait for (a list's order taken once, one sort
// of many rows) run off the window's thread while the window's thread waits for it:
// nothing of the waiting window runs meanwhile, so the work may use the window's data
// context, which one thread at a time uses. When it takes longer than a moment, a small
// progress window shows that the program is working; it goes when the work ends. While
// it shows, the window's thread draws it and lets other windows go on, holding back user
// input and whatever would reach the waiting window (see HoldBack in longwait.cpp); a
// view whose own queued calls read its data must wait for the end itself.

#include <chrono>
#include <functional>

#include <QString>

class QWidget;

namespace platform::ui {

struct LongWait {
    // The progress window's text.
    QString text;
    // How long the work runs before the progress window shows.
    std::chrono::milliseconds showAfter{500};
};

// Runs `work` on a worker and returns when it has returned; true when the progress window
// showed meanwhile (above `owner`'s window). GUI thread only.
bool waitShowingProgress(QWidget* owner, const std::function<void()>& work, const LongWait& wait = {});

}  // namespace platform::ui
