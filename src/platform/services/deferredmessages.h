#pragma once
// Messages held back while a transaction holds the data: a message box waiting for the
// user must not keep other stations waiting. What runs inside the transaction adds what
// it has to say; whoever owns the transaction runs the queue once it has ended,
// committed or rolled back. The steps run in the order they were added; a step may be a
// stop prompt that ends the program, and the queue stops after it.
//
//     platform::DeferredMessages later;
//     ... inside the transaction: later.add(platform::Message{title, text, icon});
//     ... once it has ended:      const bool ended = later.run();

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/services/messages.h"

namespace platform {

class DeferredMessages {
public:
    // A message box through the message service.
    void add(Message message);
    // A step of its own: a file message, a window showing its record again.
    void add(std::function<void()> step);
    // A step that may end the program (a stop prompt): true when the user chose to end it.
    void addEnding(std::function<bool()> step);
    // The steps of `other` after these, in their order.
    void append(const DeferredMessages& other);

    bool empty() const { return steps_.empty(); }
    std::size_t size() const { return steps_.size(); }
    explicit operator bool() const { return !empty(); }

    // Runs the steps in order; stops after a step where the user chose to end the
    // program, and answers true then.
    bool run() const;

private:
    std::vector<std::function<bool()>> steps_;
};

}  // namespace platform
