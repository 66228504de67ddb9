#pragma once

// A stand-in for the outside companion program: listens under its endpoint name in a folder
// and records every message it is sent, answering each with 0.

#include "platform/os/NamedEndpoint.h"
#include "shell/startup/CompanionNotice.h"
#include "support/PollUntil.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace lumetta::testing {

class CompanionStandIn {
public:
    explicit CompanionStandIn(const std::filesystem::path& folder)
        : server_(os::EndpointServer::listen(folder, COMPANION_ENDPOINT)), thread_([this] {
              while (!stop_) {
                  server_->handleOne(
                      [this](const os::EndpointMessage& m) {
                          std::lock_guard lock(mutex_);
                          seen_.push_back(m);
                          return 0;
                      },
                      std::chrono::milliseconds(20));
              }
          }) {}
    ~CompanionStandIn() {
        stop_ = true;
        thread_.join();
    }
    CompanionStandIn(const CompanionStandIn&) = delete;
    CompanionStandIn& operator=(const CompanionStandIn&) = delete;

    std::vector<os::EndpointMessage> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    // Posted messages arrive a moment later: waits up to `limit` for `count` of them.
    std::vector<os::EndpointMessage>
    waitFor(std::size_t count, std::chrono::milliseconds limit = std::chrono::milliseconds(2500)) {
        pollUntil([&] { return seen().size() >= count; }, limit);
        return seen();
    }

    static os::EndpointMessage running(bool started) {
        return {WM_CONFIGURATOR_RUNNING, 0, started ? 1 : 0};
    }

private:
    std::unique_ptr<os::EndpointServer> server_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<os::EndpointMessage> seen_;
    std::thread thread_;
};

} // namespace lumetta::testing
