#include "products/markedhold.h"

#include <atomic>

#include "platform/services/messages.h"
#include "shell/procedures.h"

namespace products {

using namespace platform::ui;

namespace {
std::atomic<bool> held{false};
}  // namespace

std::unique_ptr<MarkedRecordsHold> MarkedRecordsHold::take()
{
    bool expected = false;
    if (!held.compare_exchange_strong(expected, true))
        return nullptr;
    return std::unique_ptr<MarkedRecordsHold>(new MarkedRecordsHold);
}

bool MarkedRecordsHold::isTaken() { return held.load(); }

MarkedRecordsHold::~MarkedRecordsHold() { held.store(false); }

QStringList markedCodes(const WindowContext& context) { return context.values.value(kMarkedCodes).toStringList(); }

bool runMarkedPrint(WindowContext& context, QStringView print, const std::function<QStringList()>& codes,
                    Continuation done)
{
    const WindowProcedure* procedure = shell::windowProcedure(print);
    if (!procedure) {
        if (done)
            done(Response::Cancelled);
        return false;
    }
    // Shared by every copy of the continuation below.
    auto hold = std::make_shared<std::unique_ptr<MarkedRecordsHold>>(MarkedRecordsHold::take());
    if (!*hold) {
        platform::showMessage(kHeldTitle, kHeldText, platform::MessageIcon::Information, {}, 1, context.window);
        if (done)
            done(Response::Cancelled);
        return false;
    }
    // The hold travels with the continuation: it goes when the print answers, and also
    // when the print (or its window) drops the continuation without answering, or the
    // call fails on the way.
    context.values.insert(kMarkedCodes, codes ? codes() : QStringList());
    const WindowProcedure call = *procedure;  // the registry may change while it runs
    call(context, Request::None, [hold = std::move(hold), &context, done = std::move(done)](Response response) {
        context.values.remove(kMarkedCodes);
        hold->reset();  // freed before the caller goes on (it may print again at once)
        if (done)
            done(response);
    });
    return true;
}

}  // namespace products
