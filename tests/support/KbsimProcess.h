#pragma once

// The simulated keyboard program under a temporary root, for device, updater and program tests
// and benchmarks. The program's path comes from LUMETTA_KBSIM_PATH (set by lumetta_test_kbsim).

#include "support/PollUntil.h"
#include "support/TempFolder.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace lumetta::testing {

// One simulated keyboard and its control socket. The keyboard's nodes are in place once the
// object is made; it is stopped with the object. Keyboards made with another one's root are
// attached side by side under it.
class KbsimProcess {
public:
    explicit KbsimProcess(const std::string& layout = "us",
                          const std::optional<std::filesystem::path>& sharedRoot = {})
        : folder_("lumetta-kbsim"), root_(sharedRoot.value_or(folder_.path() / "root")) {
        const std::string program = LUMETTA_KBSIM_PATH;
        std::vector<std::string> args = {program,
                                         "--root",
                                         root().string(),
                                         "--layout",
                                         layout,
                                         "--state",
                                         statePath().string(),
                                         "--log",
                                         logPath().string(),
                                         "--control",
                                         socketPath().string()};
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
            return;
        }
        pollUntil([&] { return std::filesystem::exists(socketPath()); });
    }
    ~KbsimProcess() { stop(); }
    KbsimProcess(const KbsimProcess&) = delete;
    KbsimProcess& operator=(const KbsimProcess&) = delete;

    bool running() const { return pid_ > 0 && std::filesystem::exists(socketPath()); }
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path sysfs() const { return root() / "sys"; }
    std::filesystem::path dev() const { return root() / "dev"; }
    std::filesystem::path statePath() const { return folder_.path() / "kbsim.state"; }
    std::filesystem::path logPath() const { return folder_.path() / "kbsim.log"; }
    std::filesystem::path socketPath() const { return folder_.path() / "ctl.sock"; }
    const std::filesystem::path& folder() const { return folder_.path(); }

    // Points the HID layer of this process at the simulator's root (read when an instance is
    // made).
    void exportRoots() const {
        ::setenv("HIDLINK_SYSFS_ROOT", sysfs().c_str(), 1);
        ::setenv("HIDLINK_DEV_ROOT", dev().c_str(), 1);
    }

    // Sends one control command; returns its reply lines without the final "ok", or a single
    // line starting with "error" when it failed.
    std::vector<std::string> control(const std::string& command) const {
        // The socket's file exists from bind(), a moment before the simulator listens on it, so a
        // first command straight after start can be refused: it tries again for a while.
        int fd = -1;
        const bool connected = pollUntil(
            [&] {
                fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (fd < 0) {
                    return false;
                }
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                std::strncpy(address.sun_path, socketPath().c_str(), sizeof address.sun_path - 1);
                if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
                    0) {
                    return true;
                }
                ::close(fd);
                fd = -1;
                return false;
            },
            std::chrono::seconds(5));
        if (!connected) {
            return {"error: no simulator"};
        }
        const std::string line = command + "\n";
        [[maybe_unused]] auto sent = ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
        std::string reply;
        std::vector<std::string> lines;
        for (;;) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 10000) <= 0) {
                lines = {"error: no reply"};
                break;
            }
            char buffer[4096];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                lines = {"error: closed"};
                break;
            }
            reply.append(buffer, static_cast<std::size_t>(n));
            if (takeLines(reply, lines)) {
                break;
            }
        }
        ::close(fd);
        return lines;
    }

    // The key=value lines of a reply as a map.
    std::map<std::string, std::string> values(const std::string& command) const {
        std::map<std::string, std::string> result;
        for (const std::string& line : control(command)) {
            const auto eq = line.find('=');
            if (eq != std::string::npos) {
                result[line.substr(0, eq)] = line.substr(eq + 1);
            }
        }
        return result;
    }

    // Waits until the state says the keyboard is present (or absent).
    bool waitForPresence(bool present) const {
        return pollUntil([&] { return values("state")["present"] == (present ? "1" : "0"); });
    }

    // Waits until the keyboard is there and runs in `mode` ("firmware" or "bootloader").
    bool waitForMode(const std::string& mode) const {
        return pollUntil([&] {
            auto state = values("state");
            return state["present"] == "1" && state["mode"] == mode;
        });
    }

    // The flash checksum of a range, as the keyboard computes it (nothing when it did not say).
    std::optional<std::uint32_t> checksum(std::uint32_t start, std::uint32_t length) const {
        const std::string text =
            values("checksum " + std::to_string(start) + " " + std::to_string(length))["checksum"];
        if (!text.starts_with("0x")) {
            return std::nullopt;
        }
        return static_cast<std::uint32_t>(std::stoul(text.substr(2), nullptr, 16));
    }

    // The command byte (two hex digits) of every report the host wrote, from the report log.
    std::vector<std::string> sentCommands() const {
        std::vector<std::string> commands;
        std::ifstream log(logPath());
        for (std::string line; std::getline(log, line);) {
            const auto at = line.find(" out ");
            if (at != std::string::npos && line.size() >= at + 7) {
                commands.push_back(line.substr(at + 5, 2));
            }
        }
        return commands;
    }

private:
    // Splits complete lines off; true once the final "ok" or "error..." line is in.
    static bool takeLines(std::string& reply, std::vector<std::string>& lines) {
        for (auto end = reply.find('\n'); end != std::string::npos; end = reply.find('\n')) {
            std::string line = reply.substr(0, end);
            reply.erase(0, end + 1);
            if (line == "ok") {
                return true;
            }
            if (line.starts_with("error")) {
                lines = {line};
                return true;
            }
            lines.push_back(line);
        }
        return false;
    }

    TempFolder folder_;
    std::filesystem::path root_;
    pid_t pid_ = -1;
};

} // namespace lumetta::testing
