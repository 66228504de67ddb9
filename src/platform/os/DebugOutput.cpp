/*
 * Sends diagnostic text to standard error only while debugging is switched on, either by the
 * program through an atomic flag or by the environment. The environment is read only once.
 * writeStandardError is the path that writes every time.
 */
#include "platform/os/DebugOutput.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace lumetta::os {

namespace {

std::atomic<bool> enabledByProgram{false};

bool enabledByEnvironment() {
    // The variable is read at the first call only, so a later change to it has no effect.
    static const bool enabled = [] {
        const char* value = std::getenv("LUMETTA_DEBUG_OUTPUT");
        return value != nullptr && *value != '\0' && std::string_view(value) != "0";
    }();
    return enabled;
}

} // namespace

void debugOutput(std::string_view text) {
    if (debugOutputEnabled()) {
        writeStandardError(text);
    }
}

void enableDebugOutput(bool on) {
    enabledByProgram = on;
}

bool debugOutputEnabled() {
    return enabledByProgram || enabledByEnvironment();
}

void writeStandardError(std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        done += static_cast<std::size_t>(written);
    }
}

} // namespace lumetta::os
