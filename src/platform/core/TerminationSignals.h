#pragma once

#include "platform/core/Message.h"

#include <atomic>
#include <thread>

namespace lumetta::core {

// Turns SIGTERM, SIGINT and SIGHUP (a logout, Ctrl-C in a terminal, a service manager stopping
// the program) into one posted message, so that the program ends through its own event loop, in
// order, instead of dying where it stands. The handler only writes the signal's number into a
// pipe; a thread of the watcher's own reads it and posts `message` (wParam: the signal) to
// `target`. Later signals post again, so a program that is slow to end can be asked once more.
// One watcher per process; the previous dispositions come back when it goes.
class TerminationSignals {
public:
    TerminationSignals(WindowHandle target, MessageId message);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Whether the handlers are in place (a pipe could be made and no other watcher exists).
    bool active() const { return active_; }
    // The number of signals received so far.
    int received() const { return received_.load(); }

private:
    void watch();

    WindowHandle target_;
    MessageId message_;
    int stopPipe_[2] = {-1, -1};
    bool active_ = false;
    std::atomic<int> received_{0};
    std::thread thread_;
};

} // namespace lumetta::core
