/*
 * Turns SIGTERM, SIGINT and SIGHUP into posted messages. The handler writes each signal's number
 * as one byte into a non-blocking pipe, and a watcher thread polls that pipe beside a private stop
 * pipe and posts one message per byte. The constructor publishes the pipe, installs the handlers
 * and starts the thread, in that order. The destructor restores the previous dispositions, stops
 * and joins the thread, then closes both pipes.
 */
#include "platform/core/TerminationSignals.h"

#include "platform/core/Window.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace lumetta::core {

namespace {

// Index for index with `previous`, which keeps the disposition each handler replaced so the
// destructor can put it back.
constexpr std::array<int, 3> SIGNALS = {SIGTERM, SIGINT, SIGHUP};

// The write end the handler uses; -1 while no watcher is installed.
std::atomic<int> signalPipeWrite{-1};
// Only the watcher thread and the destructor use the read end; it is set before the thread starts.
int signalPipeRead = -1;
std::array<struct sigaction, SIGNALS.size()> previous{};

extern "C" void onTerminationSignal(int number) {
    // write may change errno, and the interrupted code may be about to read it.
    const int saved = errno;
    const int fd = signalPipeWrite.load();
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(number);
        // A full pipe already holds a wake-up; dropping this one loses nothing.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

bool makePipe(int (&fds)[2]) {
    // O_NONBLOCK keeps the handler's write from blocking on a full pipe and ends watch's read loop
    // once the pipe is empty.
    return ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0;
}

void closeBoth(int (&fds)[2]) {
    for (int& fd : fds) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
}

} // namespace

TerminationSignals::TerminationSignals(WindowHandle target, MessageId message)
    : target_(target), message_(message) {
    int signalPipe[2] = {-1, -1};
    // A published write end means another watcher is installed; returning here leaves active_
    // false, so the destructor does nothing.
    if (signalPipeWrite.load() >= 0 || !makePipe(signalPipe)) {
        return;
    }
    // Closes the signal pipe again so a failed watcher leaks no descriptors and publishes nothing.
    if (!makePipe(stopPipe_)) {
        closeBoth(signalPipe);
        return;
    }
    signalPipeRead = signalPipe[0];
    // Published before the handlers go in, so the first signal already finds a pipe.
    signalPipeWrite.store(signalPipe[1]);
    for (std::size_t i = 0; i < SIGNALS.size(); ++i) {
        struct sigaction action {};
        action.sa_handler = &onTerminationSignal;
        sigemptyset(&action.sa_mask);
        // Other threads' system calls interrupted by these signals resume instead of failing with
        // EINTR.
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGNALS[i], &action, &previous[i]);
    }
    active_ = true;
    thread_ = std::thread([this] { watch(); });
}

TerminationSignals::~TerminationSignals() {
    if (!active_) {
        return;
    }
    for (std::size_t i = 0; i < SIGNALS.size(); ++i) {
        ::sigaction(SIGNALS[i], &previous[i], nullptr);
    }
    const unsigned char stop = 0;
    // Any byte on the stop pipe makes watch return; its value is ignored.
    [[maybe_unused]] const ssize_t written = ::write(stopPipe_[1], &stop, 1);
    thread_.join();
    // Clearing the published end lets a later watcher be constructed.
    const int writeEnd = signalPipeWrite.exchange(-1);
    int signalPipe[2] = {signalPipeRead, writeEnd};
    closeBoth(signalPipe);
    signalPipeRead = -1;
    closeBoth(stopPipe_);
}

void TerminationSignals::watch() {
    std::array<pollfd, 2> fds{pollfd{signalPipeRead, POLLIN, 0}, pollfd{stopPipe_[0], POLLIN, 0}};
    for (;;) {
        // A signal delivered to this thread interrupts poll with EINTR; only that error is
        // retried.
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Stop is checked before reading, so signal bytes still queued at shutdown are not posted.
        if (fds[1].revents != 0) {
            return;
        }
        unsigned char number = 0;
        // Drains every queued byte, one post each, so two signals before a wake-up still post
        // twice.
        while (::read(signalPipeRead, &number, 1) == 1) {
            received_.fetch_add(1);
            postMessage(target_, message_, number, 0);
        }
    }
}

} // namespace lumetta::core
