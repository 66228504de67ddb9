/*
 * Keeps the open hidraw devices that match a filter and tells a client window when each one
 * arrives or leaves. A monitor thread changes the device list and runs every command. Callers
 * queue Commands and wake the thread through an eventfd, and open() and close() wait on each
 * command's Reply. The thread also reads the HidrawWatch, retries new nodes until they open or
 * their patience runs out, and on sleep drops every device, then enumerates again on wake. mutex_
 * guards the filter, callback, client, suspended flag, id counter and list; commandMutex_ guards
 * the queue.
 */
#include "device/hidlink/HidlinkInstance.h"

#include "platform/core/Window.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace lumetta::hidlink {

namespace {

// Enumerate and Shutdown come with a Reply to wait on. DeviceGone, Sleep and Wake are queued
// without one.
enum CommandKind { Enumerate, Shutdown, DeviceGone, Sleep, Wake };

// A node that cannot be described or opened yet is tried again 50 ms later, until its
// arrivalPatience runs out.
constexpr auto kArrivalRetryStep = std::chrono::milliseconds(50);

core::TimePoint now() {
    return core::Clock::steady().now();
}

} // namespace

std::filesystem::path onlyDeviceFromEnvironment() {
    const char* device = std::getenv("HIDLINK_DEVICE");
    return device ? std::filesystem::path(device) : std::filesystem::path();
}

// An entry is held by shared_ptr, so a writer that found it keeps its device alive after the entry
// is removed.
struct HidlinkInstance::Entry {
    std::uint16_t deviceId = 0;
    std::string node;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t usage = 0;
    std::uint16_t usagePage = 0;
    std::optional<std::uint16_t> version;
    std::uint8_t outputReportId = 0;
    std::unique_ptr<hid::HidrawDevice> device;
};

struct HidlinkInstance::Command {
    int kind = Enumerate;
    std::uint16_t deviceId = 0;
    struct Reply {
        core::Completion done;
        std::uint32_t result = 0;
    };
    std::shared_ptr<Reply> reply;
};

HidlinkInstance::HidlinkInstance(InstanceOptions options) : options_(std::move(options)) {}

HidlinkInstance::~HidlinkInstance() {
    close();
}

void HidlinkInstance::setFilter(const HidlinkFilter& filter) {
    std::lock_guard lock(mutex_);
    filter_ = filter;
}

void HidlinkInstance::setReadCallback(ReadCallback callback) {
    std::lock_guard lock(mutex_);
    callback_ = std::move(callback);
}

// Only the first call starts the watch, the eventfd and the monitor thread; a later call only
// enumerates again. Returns enumerate()'s result, or 0 when the watch or the eventfd cannot be
// made.
std::uint32_t HidlinkInstance::open(core::WindowHandle client, core::MessageId message) {
    {
        std::lock_guard lock(mutex_);
        client_ = client;
        message_ = message;
    }
    if (!monitor_.joinable()) {
        watch_ = hid::HidrawWatch::open(options_.roots.dev);
        commandWake_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!watch_ || !commandWake_) {
            watch_.reset();
            return 0;
        }
        monitor_ = core::WorkerThread([this] { monitorLoop(); });
        if (options_.sleepWatch) {
            sleepWatch_ = options_.sleepWatch([this](bool sleeping) {
                queueCommand(Command{sleeping ? Sleep : Wake, 0, nullptr});
            });
        }
    }
    return runCommand(Enumerate);
}

// Shutdown drops every device on the monitor thread. The id counter and the suspended flag are
// then reset, so a later open() hands out ids from 1 again.
void HidlinkInstance::close() {
    if (!monitor_.joinable()) {
        return;
    }
    // The sleep watch only queues commands, so it can go first without waiting on anyone.
    sleepWatch_.reset();
    runCommand(Shutdown);
    monitor_.join();
    watch_.reset();
    commandWake_.reset();
    std::lock_guard lock(mutex_);
    nextDeviceId_ = 1;
    suspended_ = false;
}

// Byte 0 of the report is the entry's report id, the data follows, and the rest is zero padding.
// Returns 0 when suspended, for an unknown id, for a bad length or when the write fails.
std::uint32_t HidlinkInstance::write(std::uint16_t deviceId, const std::uint8_t* data,
                                     std::uint32_t length) {
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard lock(mutex_);
        if (suspended_) {
            return 0;
        }
        entry = findById(deviceId);
    }
    if (!entry || (length > 0 && !data)) {
        return 0;
    }
    std::uint32_t outputLength = entry->device->layout().outputLength;
    // A report longer than the device's output report cannot be sent whole: refuse it rather
    // than send part of it.
    if (outputLength < 2 || length > outputLength - 1) {
        return 0;
    }
    std::vector<std::uint8_t> report(outputLength, 0);
    report[0] = entry->outputReportId;
    std::copy(data, data + length, report.begin() + 1);
    return entry->device->write(report, options_.writeTimeout) ? 1 : 0;
}

std::uint16_t HidlinkInstance::version() const {
    std::lock_guard lock(mutex_);
    if (entries_.empty()) {
        return 0;
    }
    return entries_.front()->version.value_or(0);
}

// The caller blocks until the monitor thread answers, so this must not be called on that thread.
std::uint32_t HidlinkInstance::runCommand(int kind) {
    auto reply = std::make_shared<Command::Reply>();
    queueCommand(Command{kind, 0, reply});
    reply->done.wait();
    return reply->result;
}

// The counter is bumped only after the command is queued, so the woken thread finds it. Several
// writes add up and are cleared by one read.
void HidlinkInstance::queueCommand(Command command) {
    {
        std::lock_guard lock(commandMutex_);
        commands_.push_back(std::move(command));
    }
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t ignored = ::write(commandWake_.get(), &one, sizeof one);
}

void HidlinkInstance::monitorLoop() {
    for (;;) {
        // The thread waits for a command, a node change or the next due retry; with no pending
        // arrivals it waits without a timeout.
        pollfd entries[2] = {{commandWake_.get(), POLLIN, 0}, {watch_->fd(), POLLIN, 0}};
        ::poll(entries, 2, nextRetryTimeoutMs().value_or(-1));
        std::uint64_t count = 0;
        [[maybe_unused]] ssize_t ignored = ::read(commandWake_.get(), &count, sizeof count);
        // On every wake all three steps run, whatever woke the poll: node changes, then due
        // retries, then commands.
        handleChanges();
        retryArrivals();
        if (!handleCommands()) {
            return;
        }
    }
}

// commandMutex_ is held only to pop, so callers can queue while a command runs. Returns false only
// after Shutdown.
bool HidlinkInstance::handleCommands() {
    for (;;) {
        Command command;
        {
            std::lock_guard lock(commandMutex_);
            if (commands_.empty()) {
                return true;
            }
            command = std::move(commands_.front());
            commands_.pop_front();
        }
        std::uint32_t result = 0;
        switch (command.kind) {
        case Enumerate:
            result = enumerate();
            break;
        case DeviceGone:
            // A DeviceGone for an id the watch already removed finds nothing and is ignored.
            if (auto entry = findById(command.deviceId)) {
                removeEntry(entry, true);
            }
            break;
        case Sleep:
            suspend();
            break;
        case Wake:
            resume();
            break;
        case Shutdown: {
            bool suspended = false;
            {
                std::lock_guard lock(mutex_);
                suspended = suspended_;
            }
            // The suspended flag is passed as notify: a running instance drops its devices
            // silently, while a suspended one already has an empty list.
            removeAll(suspended);
            pending_.clear();
            // Later commands still get their answer, so nobody waits on a thread that ended.
            std::deque<Command> rest;
            {
                std::lock_guard lock(commandMutex_);
                rest.swap(commands_);
            }
            for (auto& late : rest) {
                if (late.reply) {
                    late.reply->done.signal();
                }
            }
            // Shutdown is queued only by close(), through runCommand, so it always carries a
            // reply.
            command.reply->done.signal();
            return false;
        }
        }
        if (command.reply) {
            command.reply->result = result;
            command.reply->done.signal();
        }
    }
}

void HidlinkInstance::handleChanges() {
    for (const auto& change : watch_->readChanges()) {
        if (change.kind == hid::HidrawWatch::Change::Kind::Removed) {
            pending_.erase(change.node);
            if (auto entry = findByNode(change.node)) {
                removeEntry(entry, true);
            }
            continue;
        }
        bool suspended = false;
        {
            std::lock_guard lock(mutex_);
            suspended = suspended_;
        }
        if (suspended) {
            if (options_.arrivalHandled) {
                options_.arrivalHandled(change.node, false);
            }
            continue;
        }
        // A node that is already open or pending is not queued again, so repeated events for it
        // give one chain of attempts.
        if (findByNode(change.node) || pending_.count(change.node)) {
            continue;
        }
        // nextTry is now, so the first attempt runs at once in retryArrivals, in the same pass of
        // the loop.
        pending_[change.node] = PendingArrival{now() + options_.arrivalPatience, now()};
    }
}

void HidlinkInstance::retryArrivals() {
    for (auto it = pending_.begin(); it != pending_.end();) {
        PendingArrival& arrival = it->second;
        if (arrival.nextTry > now()) {
            ++it;
            continue;
        }
        Attempt attempt = tryAdd(it->first, true);
        if (options_.arrivalHandled) {
            options_.arrivalHandled(it->first, attempt == Attempt::Added);
        }
        // Only a Retry before giveUpAt keeps the node; Added, Skip and a late Retry erase it.
        // arrivalHandled hears every attempt, so a node that is retried reports false more than
        // once.
        if (attempt == Attempt::Retry && now() < arrival.giveUpAt) {
            arrival.nextTry = now() + kArrivalRetryStep;
            ++it;
            continue;
        }
        it = pending_.erase(it);
    }
}

// Overdue nodes give 0, and partial milliseconds round up, so a node due in 0.3 ms gives 1.
std::optional<int> HidlinkInstance::nextRetryTimeoutMs() const {
    std::optional<int> timeout;
    for (const auto& [node, arrival] : pending_) {
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(arrival.nextTry - now());
        int ms = static_cast<int>(std::max<std::int64_t>(wait.count(), 0));
        timeout = timeout ? std::min(*timeout, ms) : ms;
    }
    return timeout;
}

std::uint32_t HidlinkInstance::enumerate() {
    for (const auto& info : hid::enumerateHidraw(options_.roots)) {
        if (!findByNode(info.node)) {
            tryAdd(info.node, false);
        }
    }
    std::uint16_t next = 0;
    {
        std::lock_guard lock(mutex_);
        next = nextDeviceId_;
    }
    // A counter of 1 means that no device was added since the last reset. An empty notice is then
    // sent and the result is 0.
    if (next == 1) {
        sendNotice(HidlinkNotice{});
        return 0;
    }
    return next;
}

// Nodes found by enumerate() never get Retry for a refused or missing open; only those in pending_
// do.
HidlinkInstance::Attempt HidlinkInstance::tryAdd(const std::string& node, bool retrying) {
    auto info = hid::describeHidraw(options_.roots, node);
    if (!info) {
        return Attempt::Retry; // sysfs may still be filling in
    }
    std::size_t index = 0;
    if (!matches(*info, index)) {
        return Attempt::Skip;
    }
    if (!options_.onlyDevice.empty() &&
        info->devicePath.lexically_normal() != options_.onlyDevice.lexically_normal()) {
        return Attempt::Skip;
    }
    const hid::TopLevelCollection& collection = info->descriptor.collections[index];
    hid::ReportLayout layout{collection.inputReportLength, collection.outputReportLength,
                             info->descriptor.numbered};
    // errno is cleared, so an open failure that leaves errno alone is not mistaken for an older
    // EACCES.
    errno = 0;
    auto device = hid::HidrawDevice::open(info->devicePath, layout);
    if (!device) {
        bool settling = errno == EACCES || errno == EPERM || errno == ENOENT;
        return retrying && settling ? Attempt::Retry : Attempt::Skip;
    }

    auto entry = std::make_shared<Entry>();
    entry->node = node;
    entry->vendorId = info->vendorId;
    entry->productId = info->productId;
    entry->usage = collection.usage;
    entry->usagePage = collection.usagePage;
    entry->version = info->version;
    entry->outputReportId = collection.firstReportId(hid::ReportKind::Output);
    entry->device = std::move(device);

    ReadCallback callback;
    {
        std::lock_guard lock(mutex_);
        if (suspended_) {
            // This stops an Enumerate from open() from adding a device while the instance is
            // suspended.
            return Attempt::Skip;
        }
        callback = callback_;
        entry->deviceId = nextDeviceId_;
        // Ids run from 1 to 0xFFFF and then wrap to 1, skipping 0, which findById never matches.
        nextDeviceId_ = nextDeviceId_ == 0xFFFF ? 1 : nextDeviceId_ + 1;
    }
    std::uint16_t id = entry->deviceId;
    bool numbered = info->descriptor.numbered;
    auto onInput = [callback, id, numbered, collection](std::span<const std::uint8_t> report) {
        // A node carries every collection of its device; only the matched one's reports count.
        if (!callback || (numbered && !collection.hasReport(hid::ReportKind::Input, report[0]))) {
            return;
        }
        callback(id, report.data(), static_cast<std::uint32_t>(report.size()));
    };
    // A reader that loses its device asks the monitor thread to remove it, rather than changing
    // the list itself.
    auto onGone = [this, id] { queueCommand(Command{DeviceGone, id, nullptr}); };
    if (!entry->device->start(onInput, onGone)) {
        return Attempt::Skip;
    }
    {
        std::lock_guard lock(mutex_);
        entries_.push_back(entry);
    }
    sendNotice(HidlinkNotice{1, entry->deviceId, entry->vendorId, entry->productId, entry->usage,
                             entry->usagePage});
    return Attempt::Added;
}

// The first collection in descriptor order that equals any of the first PairCount pairs wins, with
// PairCount capped at HIDLINK_FILTER_PAIRS.
bool HidlinkInstance::matches(const hid::HidrawDeviceInfo& info, std::size_t& collection) const {
    std::lock_guard lock(mutex_);
    if (info.vendorId != filter_.VendorId || info.productId != filter_.ProductId) {
        return false;
    }
    std::uint32_t pairs = std::min<std::uint32_t>(filter_.PairCount, HIDLINK_FILTER_PAIRS);
    const auto& collections = info.descriptor.collections;
    for (std::size_t i = 0; i < collections.size(); ++i) {
        for (std::uint32_t p = 0; p < pairs; ++p) {
            if (filter_.Pairs[p].UsagePage == collections[i].usagePage &&
                filter_.Pairs[p].Usage == collections[i].usage) {
                collection = i;
                return true;
            }
        }
    }
    return false;
}

void HidlinkInstance::removeEntry(const std::shared_ptr<Entry>& entry, bool notify) {
    {
        std::lock_guard lock(mutex_);
        std::erase(entries_, entry);
    }
    // Writers that found the entry before it left the list keep the device open until their
    // write ends; the reader stops now.
    entry->device->stop();
    if (notify) {
        sendNotice(HidlinkNotice{0, entry->deviceId, entry->vendorId, entry->productId,
                                 entry->usage, entry->usagePage});
    }
}

// The list is copied because removeEntry erases from entries_.
void HidlinkInstance::removeAll(bool notify) {
    std::vector<std::shared_ptr<Entry>> entries;
    {
        std::lock_guard lock(mutex_);
        entries = entries_;
    }
    for (const auto& entry : entries) {
        removeEntry(entry, notify);
    }
}

// The id counter is reset so that the devices found on wake are numbered from 1 again.
void HidlinkInstance::suspend() {
    {
        std::lock_guard lock(mutex_);
        if (suspended_) {
            return;
        }
        suspended_ = true;
    }
    pending_.clear();
    removeAll(true);
    std::lock_guard lock(mutex_);
    nextDeviceId_ = 1;
}

void HidlinkInstance::resume() {
    {
        std::lock_guard lock(mutex_);
        if (!suspended_) {
            return;
        }
        suspended_ = false;
    }
    enumerate();
}

// The message is sent outside the lock. The notice goes out as a pointer to a local copy that ends
// when this returns.
void HidlinkInstance::sendNotice(const HidlinkNotice& notice) {
    core::WindowHandle client;
    core::MessageId message = 0;
    {
        std::lock_guard lock(mutex_);
        client = client_;
        message = message_;
    }
    HidlinkNotice copy = notice;
    core::sendMessage(client, message, 1, reinterpret_cast<core::LParam>(&copy));
}

std::shared_ptr<HidlinkInstance::Entry> HidlinkInstance::findById(std::uint16_t deviceId) const {
    // Called with mutex_ held by write(), without it on the monitor thread, which is the only
    // thread that changes the list.
    for (const auto& entry : entries_) {
        if (entry->deviceId == deviceId && deviceId != 0) {
            return entry;
        }
    }
    return nullptr;
}

std::shared_ptr<HidlinkInstance::Entry> HidlinkInstance::findByNode(const std::string& node) const {
    for (const auto& entry : entries_) {
        if (entry->node == node) {
            return entry;
        }
    }
    return nullptr;
}

} // namespace lumetta::hidlink
