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

#include <cstdint>
#include <functional>
#include <memory>

#include <QString>
#include <QVariantMap>

#include "platform/data/context.h"

class QWidget;

namespace platform::ui {

// ZahtevaOkna: what the called window is asked to do.
enum class Request : std::uint8_t { None = 0, Insert = 1, Change = 2, Delete = 3, Select = 4, View = 6 };
// OdzivOkna: how the called window ended.
enum class Response : std::uint8_t { None = 0, Completed = 1, Cancelled = 2 };

using Continuation = std::function<void(Response)>;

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

private:
    data::DataContext data_;
    QString procedure_;
};

}  // namespace platform::ui
