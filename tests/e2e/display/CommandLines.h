#pragma once

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>

namespace lumetta::test {

// How the probe programs take their commands: standard input read line by line (without the
// line end), each handed to onLine, until the input ends, stop is set, or onLine returns false.
inline void readCommandLines(const std::atomic<bool>& stop,
                             const std::function<bool(const std::string&)>& onLine) {
    std::string buffer;
    while (!stop) {
        pollfd p{0, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) {
            continue;
        }
        char chunk[256];
        const ssize_t n = read(0, chunk, sizeof chunk);
        if (n <= 0) {
            return;
        }
        buffer.append(chunk, std::size_t(n));
        for (auto end = buffer.find('\n'); end != std::string::npos; end = buffer.find('\n')) {
            const std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            if (!onLine(line)) {
                return;
            }
        }
    }
}

} // namespace lumetta::test
