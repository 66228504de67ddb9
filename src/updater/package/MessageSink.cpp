#include "updater/package/MessageSink.h"

#include "platform/os/DebugOutput.h"

namespace lumetta {

// Shows the message as one line on standard error, either "caption: text" or the text alone, with
// any trailing newlines replaced by exactly one.
void StderrMessageSink::show(const UserMessage& message) {
    std::string line = message.caption.empty() ? std::string() : message.caption + ": ";
    line += message.text;
    while (!line.empty() && line.back() == '\n') {
        line.pop_back();
    }
    os::writeStandardError(line + "\n");
}

} // namespace lumetta
