/*
 * Sends one text command to the simulator over a Unix stream socket and relays its reply. The
 * command goes out with a trailing newline, and the reply is read until its last line is "ok" or
 * begins with "error: ". Lines before that final line go to standard output. The final line
 * decides the exit status: 0 for "ok", and 1 for an error, with the error text printed on standard
 * error.
 */
#include "kbsim/ControlClient.h"

#include "platform/os/UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace lumetta::kbsim {

namespace {

constexpr int REPLY_TIMEOUT_MS = 10000;

// send may take only part of the text, so it loops; MSG_NOSIGNAL turns a closed peer into an error
// return instead of SIGPIPE. EINTR retries, and any other failure or a zero return gives false.
bool sendAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads until the final "ok" or "error: ..." line; returns false on a time-out or early close.
bool readReply(int fd, std::string& reply) {
    // The final-line test comes before each read, so a reply that is already complete is not
    // waited on.
    for (;;) {
        // Searching from size minus 2 skips the reply's own trailing newline, so last is the
        // newline before the final line: for "x\nok\n" it finds index 1 and the tail is "ok\n".
        // With no earlier newline the whole reply is the tail.
        const std::size_t last = reply.rfind('\n', reply.empty() ? 0 : reply.size() - 2);
        const std::string tail = reply.substr(last == std::string::npos ? 0 : last + 1);
        if (tail == "ok\n" || (tail.starts_with("error: ") && tail.ends_with("\n"))) {
            return true;
        }
        pollfd entry{fd, POLLIN, 0};
        // The ten-second limit applies to each wait for more data, not to the whole reply.
        if (::poll(&entry, 1, REPLY_TIMEOUT_MS) <= 0) {
            return false;
        }
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        reply.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace

int runControlClient(const std::filesystem::path& socketPath, const std::string& command) {
    os::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zeroed first, so copying at most size minus 1 bytes leaves a terminator;
    // longer paths are cut short.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    // A failed socket() leaves fd empty and skips connect, and errno from whichever call failed is
    // printed.
    if (!fd || ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address)) {
        std::cerr << "lumetta-kbsim: no simulator at " << socketPath.string() << ": "
                  << std::strerror(errno) << "\n";
        return 1;
    }
    std::string reply;
    if (!sendAll(fd.get(), command + "\n") || !readReply(fd.get(), reply)) {
        std::cerr << "lumetta-kbsim: the simulator did not answer\n";
        return 1;
    }
    // The same final-line split as in readReply; the reply is not empty here, because readReply
    // only succeeds on a complete final line.
    const std::size_t last = reply.rfind('\n', reply.size() - 2);
    const std::size_t tailStart = last == std::string::npos ? 0 : last + 1;
    std::cout << reply.substr(0, tailStart);
    const std::string tail = reply.substr(tailStart);
    if (tail != "ok\n") {
        // substr(7) drops the "error: " prefix, leaving the message and its newline.
        std::cerr << "lumetta-kbsim: " << tail.substr(7);
        return 1;
    }
    return 0;
}

} // namespace lumetta::kbsim
