#pragma once

#include "platform/os/UniqueFd.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace lumetta::os {

// A lock that one process at a time can hold, named like a desktop-wide mutex: a file in the
// runtime folder held with flock. The kernel releases it when the holder exits or dies, so a
// crashed holder never blocks the next start. The holder removes the file when it lets go, while
// it still holds it; whoever locked the file meanwhile finds it no longer under its name and tries
// again with a new one, so two processes never hold two files of the same name.
class InstanceLock {
public:
    enum class State {
        Held,       // this object holds the lock
        Busy,       // another process holds it
        Unavailable // no lock could be made (no runtime folder, a file that cannot be opened)
    };

    // Tries once, without waiting. The file is "<name>.lock" in folder, by default the runtime
    // folder.
    static InstanceLock acquire(const std::string& name);
    static InstanceLock acquireIn(const std::filesystem::path& folder, const std::string& name);

    ~InstanceLock() { release(); }
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    std::error_code error() const { return error_; }

    // Lets the lock go before the object ends.
    void release();

private:
    InstanceLock(State state, UniqueFd fd, std::error_code error, std::filesystem::path path = {})
        : state_(state), fd_(std::move(fd)), error_(error), path_(std::move(path)) {}

    State state_;
    UniqueFd fd_;
    std::error_code error_;
    std::filesystem::path path_; // the file, while held
};

} // namespace lumetta::os
