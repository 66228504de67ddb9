#pragma once

#include "platform/core/Message.h"

#include <functional>

namespace lumetta::ui {
class Window;
}

namespace lumetta::filedialogs {

// Posted by the worker to the hidden window that ends runBeside's nested loop.
inline constexpr core::MessageId kTaskFinished = 0x0402;

// Runs work on a thread of its own while this thread goes on handling its messages in a nested
// loop, with owner's top-level window disabled, as a modal dialog does; returns once work has
// finished. For choosers that block: other programs and the desktop portal.
void runBeside(ui::Window* owner, const std::function<void()>& work);

} // namespace lumetta::filedialogs
