#pragma once
// The context of one window procedure started on its own (an MDI child): its
// data context (connection, record buffers, file-access objects) and the
// request, response and navigation variables with which its lists call their
// forms and pickers. Pickers, forms and dialogs called from the window run in
// the same context.
//
// A call never blocks in a nested event loop: the caller hands a continuation
// that runs when the called window closes, so windows waiting in several MDI
// children can be closed in any order.
//
// Every window open in a context (the started list, the forms and pickers it
// called) registers how it ends. When the context's window goes away, or the
// context itself, closeWindows() ends them, the one opened last first: a form
// cancels without asking (its reserved new record removed), while the context's
// files are still there. What a caller's continuation hears then:
// - the context's window closes (the context stands): every caller gets Cancelled;
// - the context itself is being destroyed: no continuation is called. Whoever called
//   a window of the context goes with it or went before it (the list or form that
//   called, the procedure's window, the object that owns the context, a test's
//   fixture), and a caller gone must not be called. A window takes its caller's
//   continuation through answering(), which keeps this rule for it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QVariantMap>

#include "platform/config/settings.h"
#include "platform/data/context.h"

class QWidget;

namespace platform::ui {

// ZahtevaOkna: what the called window is asked to do.
enum class Request : std::uint8_t { None = 0, Insert = 1, Change = 2, Delete = 3, Select = 4, View = 6 };
// OdzivOkna: how the called window ended.
enum class Response : std::uint8_t { None = 0, Completed = 1, Cancelled = 2 };

using Continuation = std::function<void(Response)>;

class WindowContext;

// How one window calls another (a list, picker or form): the callee sets the context's
// ZahtevaOkna to `request` and opens; `done` gets its response when it closes.
using WindowProcedure = std::function<void(WindowContext&, Request, Continuation)>;

class WindowContext {
public:
    explicit WindowContext(data::DataEnvironment& environment, QString procedure = {});
    ~WindowContext();
    WindowContext(const WindowContext&) = delete;
    WindowContext& operator=(const WindowContext&) = delete;

    data::DataContext& data() { return data_; }
    const QString& procedure() const { return procedure_; }

    // The request, response and navigation variables of this context.
    Request zahtevaOkna = Request::None;
    Response odzivOkna = Response::None;
    std::int32_t zahtevaPomika = 0;

    // Values copied into the context when the procedure started (document context:
    // sales type, mark, kind, stock sign, warehouse; report options). Another
    // window's later change of a global does not reach them.
    QVariantMap values;

    // The window that shows this context (the MDI child); boxes and called windows
    // belong to it. Null for headless use.
    QWidget* window = nullptr;

    // The settings file in which the context's windows keep their layout and place
    // (the program's settings file). None: nothing is kept.
    std::optional<Settings> settings;

    // A window opened in this context: `end` closes it as its window's close would
    // (answering Cancelled). Returns the ticket with which it reports that it closed.
    int windowOpened(std::function<void()> end);
    void windowClosed(int ticket);
    // The window of this ticket is the one opened last of those still open (none that
    // it called is open).
    bool isLastWindow(int ticket) const { return !open_.empty() && open_.back().first == ticket; }
    // Ends every window still open, the one opened last first.
    void closeWindows();

    // The continuation through which a window of this context answers its caller:
    // `done` while the context stands, nothing once the context is being destroyed.
    template <class... Answer>
    std::function<void(Answer...)> answering(std::function<void(Answer...)> done) const
    {
        if (!done)
            return done;
        return [callers = std::weak_ptr<const void>(callers_), done = std::move(done)](Answer... answer) {
            if (!callers.expired())
                done(answer...);
        };
    }

    // Expires once the context has gone (its files with it): what a window keeps beyond
    // its context (the lookups of a form whose window outlives it) leaves its files alone.
    std::weak_ptr<const void> lifetime() const { return lifetime_; }

private:
    data::DataContext data_;
    QString procedure_;
    std::vector<std::pair<int, std::function<void()>>> open_;
    int lastTicket_ = 0;
    // Last, so that it expires first, before the files go.
    std::shared_ptr<const void> lifetime_ = std::make_shared<int>(0);
    // Released as the context's destruction begins, before it ends its windows: the
    // continuations given through answering() are called no more.
    std::shared_ptr<const void> callers_ = std::make_shared<int>(0);
};

}  // namespace platform::ui
