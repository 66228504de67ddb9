/*
 * Runs the keyboard simulator as one poll loop. setUp loads or creates the device state, opens the
 * log, refuses to start beside a live simulator, turns SIGINT, SIGTERM and SIGHUP into a signalfd,
 * creates a timerfd, powers the device on and binds the control socket only after the keyboard is
 * plugged in. Each wakeup handles signals, host output on the hidraw masters and control-socket
 * lines, then runDue takes every action the device has made due and rearms the timer for the next
 * one. Actions create or remove the virtual hidraw nodes, deliver input reports, save the state
 * file or write log notes. shutDown undoes all of it and may run twice, from run and from the
 * destructor.
 */
#include "kbsim/Simulator.h"

#include "kbsim/ControlCommand.h"
#include "kbsim/ReportDescriptors.h"
#include "kbsim/StateFile.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

namespace lumetta::kbsim {

namespace {

namespace fs = std::filesystem;
using Clock = KeyboardDevice::Clock;

// The host writes the report id (0: the interface has unnumbered reports) before each report.
constexpr std::size_t OUTPUT_FRAME = 1 + REPORT_SIZE;
// Bytes still waiting for a newline beyond this count end the client with an error line.
constexpr std::size_t MAX_CONTROL_LINE = 4096;
// A partial frame older than this is dropped in readCommandInterface before new bytes are
// appended.
constexpr std::chrono::milliseconds INCOMPLETE_FRAME_LIMIT{50};

// Reads errno when called, so it must come right after the failing call and before anything else
// can change errno.
std::string systemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// Keeps the existing flags; the read loops on the hidraw masters depend on reads returning instead
// of blocking once the data is gone.
void setNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// The zero-initialised address plus the size minus one bound keep sun_path terminated.
sockaddr_un socketAddress(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

// The lowest hidraw number free under the root, as the kernel hands out minors.
unsigned freeNode(const fs::path& root, unsigned from) {
    std::error_code code;
    // A number counts as taken if its /dev entry exists, is a dangling symlink (exists follows
    // links, is_symlink does not) or has a sysfs class entry. attach calls this with 0 and then
    // with the first result: once a boot node occupies that number the second call returns the
    // next one, while in bootloader mode both calls return the same number.
    for (unsigned n = from;; ++n) {
        const std::string name = "hidraw" + std::to_string(n);
        if (!fs::exists(root / "dev" / name, code) && !fs::is_symlink(root / "dev" / name, code) &&
            !fs::exists(root / "sys/class/hidraw" / name, code)) {
            return n;
        }
    }
}

} // namespace

Simulator::Simulator(CommandLine options) : options_(std::move(options)) {}

// shutDown has already run after run(); the second pass finds the nodes gone and socketBound_
// false, so the socket file is not removed twice.
Simulator::~Simulator() {
    shutDown();
}

// A failed setUp still goes through shutDown, so a socket that was bound or nodes that were
// created are removed before exiting with 1.
int Simulator::run() {
    if (std::string error = setUp(); !error.empty()) {
        std::cerr << "lumetta-kbsim: " << error << "\n";
        shutDown();
        return 1;
    }
    loop();
    shutDown();
    return 0;
}

// The stale-socket check comes before the device is powered on, so a second instance fails before
// it materialises a keyboard under the root; each step returns its error text and an empty string
// means success.
std::string Simulator::setUp() {
    std::error_code code;
    fs::create_directories(options_.root, code);
    if (code) {
        return "cannot create " + options_.root.string() + ": " + code.message();
    }
    if (std::string error = loadState(); !error.empty()) {
        return error;
    }
    if (std::string error = log_.open(options_.logFile); !error.empty()) {
        return error;
    }
    if (std::string error = prepareControlSocket(); !error.empty()) {
        return error;
    }
    // Answers are due on whole milliseconds; the default timer slack would make them late.
    ::prctl(PR_SET_TIMERSLACK, 1UL);
    ::signal(SIGPIPE, SIG_IGN);
    // Blocking these signals makes them queue for the signalfd instead of running their default
    // handlers; loop stops on any of the three.
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGHUP);
    ::sigprocmask(SIG_BLOCK, &mask, nullptr);
    signals_.reset(::signalfd(-1, &mask, SFD_NONBLOCK | SFD_CLOEXEC));
    timer_.reset(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC));
    if (!signals_ || !timer_) {
        return systemError("cannot set up signals and timer");
    }
    // runDue carries out whatever powerOn made due at this instant; plugging in must be among
    // those actions for the attached() check below to pass.
    device_->powerOn(Clock::now());
    runDue();
    if (!device_->attached()) {
        return "the keyboard could not be materialised under " + options_.root.string();
    }
    // The socket appears once the keyboard is in place, so that whoever waits for it finds both.
    return listenOnControlSocket();
}

// Three outcomes: an unreadable state file is an error, no state yields a factory keyboard in the
// --layout layout (US if none), and a stored keyboard is used as is unless --layout names a
// different layout.
std::string Simulator::loadState() {
    StateParseResult loaded = loadStateFile(options_.stateFile);
    if (!loaded.error.empty()) {
        return loaded.error + " (fix or remove the state file)";
    }
    if (!loaded.state) {
        device_ =
            std::make_unique<KeyboardDevice>(factoryState(options_.layout.value_or(Layout::US)));
        return {};
    }
    if (options_.layout && static_cast<std::uint16_t>(*options_.layout) != loaded.state->layoutId) {
        return options_.stateFile.string() + " holds a keyboard with layout \"" +
               std::string(layoutName(loaded.state->layoutId)) +
               "\"; leave out --layout or use another state file";
    }
    device_ = std::make_unique<KeyboardDevice>(std::move(*loaded.state));
    return {};
}

// A successful connect proves another process is listening; a refused connect means the file is
// stale, and it is removed so the later bind does not find the path in use.
std::string Simulator::prepareControlSocket() {
    const sockaddr_un address = socketAddress(options_.controlSocket);
    std::error_code code;
    if (!fs::exists(options_.controlSocket, code)) {
        return {};
    }
    os::UniqueFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (probe &&
        ::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return "another simulator is running on " + options_.controlSocket.string();
    }
    // Left behind by a simulator that was killed.
    fs::remove(options_.controlSocket, code);
    return {};
}

// socketBound_ is set right after bind, so shutDown removes the socket file even when listen
// fails.
std::string Simulator::listenOnControlSocket() {
    listener_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    const sockaddr_un address = socketAddress(options_.controlSocket);
    if (!listener_ ||
        ::bind(listener_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return systemError("cannot bind " + options_.controlSocket.string());
    }
    socketBound_ = true;
    if (::listen(listener_.get(), 8) != 0) {
        return systemError("cannot listen on " + options_.controlSocket.string());
    }
    return {};
}

// The pollfd list is rebuilt each turn because nodes and clients come and go; slots 0 to 4 are
// fixed (signals, timer, listener, command node, boot node) and clients follow from slot 5 in
// clients_ order.
void Simulator::loop() {
    while (!stopping_) {
        std::vector<pollfd> fds;
        fds.push_back({signals_.get(), POLLIN, 0});
        fds.push_back({timer_.get(), POLLIN, 0});
        fds.push_back({listener_.get(), POLLIN, 0});
        // poll ignores a negative fd and leaves its revents at 0, so an unplugged node keeps its
        // slot without being read.
        fds.push_back({commandNode_ ? commandNode_->masterFd() : -1, POLLIN, 0});
        fds.push_back({bootNode_ ? bootNode_->masterFd() : -1, POLLIN, 0});
        for (const auto& client : clients_) {
            const short wanted = client->output.empty() ? POLLIN : short(POLLIN | POLLOUT);
            fds.push_back({client->fd.get(), wanted, 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            std::cerr << "lumetta-kbsim: " << systemError("poll") << "\n";
            return;
        }
        // The rest of this turn still runs; the loop ends at the next check of stopping_.
        if (fds[0].revents) {
            signalfd_siginfo info;
            [[maybe_unused]] auto n = ::read(signals_.get(), &info, sizeof info);
            stopping_ = true;
        }
        // Reading only clears the expiration count; the work the timer stands for is done by
        // runDue at the end of the turn.
        if (fds[1].revents) {
            std::uint64_t expirations;
            [[maybe_unused]] auto n = ::read(timer_.get(), &expirations, sizeof expirations);
        }
        if (fds[3].revents) {
            readCommandInterface();
        }
        if (fds[4].revents) {
            drainBootKeyboard();
        }
        // Clients are served before erase_if and accept so that slot 5 + i still matches
        // clients_[i]; removing or adding clients first would shift those indices.
        for (std::size_t i = 0; i < clients_.size(); ++i) {
            if (fds[5 + i].revents) {
                serveClient(*clients_[i], fds[5 + i].revents);
            }
        }
        // A closing client stays until its pending replies are flushed.
        std::erase_if(clients_, [](const auto& c) { return c->closing && c->output.empty(); });
        if (fds[2].revents) {
            acceptClients();
        }
        // Runs after every wakeup, not only the timer's, because commands and reports may have
        // made actions due.
        runDue();
    }
}

// Nodes are removed before the save, and a clean device is not written back.
void Simulator::shutDown() {
    detach();
    if (device_ && device_->dirty()) {
        save();
    }
    clients_.clear();
    listener_.reset();
    if (socketBound_) {
        std::error_code code;
        fs::remove(options_.controlSocket, code);
        socketBound_ = false;
    }
}

// Repeats with a fresh now because carrying out actions can make further actions due; it stops
// only when takeDue returns nothing, then rearms the timer.
void Simulator::runDue() {
    for (;;) {
        const auto now = Clock::now();
        auto actions = device_->takeDue(now);
        if (actions.empty()) {
            break;
        }
        for (auto& action : actions) {
            carryOut(action, now);
        }
    }
    armTimer();
}

// Uses the due time's count since Clock's epoch as an absolute CLOCK_MONOTONIC deadline, so the
// two clocks must share an epoch; with nothing due the zeroed value disarms the timer. Example:
// 5'250'000'000 ns gives 5 s and 250'000'000 ns.
void Simulator::armTimer() {
    itimerspec deadline{};
    if (const auto due = device_->nextDue()) {
        const auto ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(due->time_since_epoch()).count();
        // Zero would disarm the timer; a due time in the past fires at once.
        deadline.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        deadline.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        // Only a due time of exactly zero lands here; it is moved to 1 ns so the timer still
        // fires.
        if (deadline.it_value.tv_sec == 0 && deadline.it_value.tv_nsec == 0) {
            deadline.it_value.tv_nsec = 1;
        }
    }
    ::timerfd_settime(timer_.get(), TFD_TIMER_ABSTIME, &deadline, nullptr);
}

void Simulator::carryOut(DeviceAction& action, KeyboardDevice::TimePoint now) {
    switch (action.kind) {
    case DeviceAction::Kind::SEND:
        // Without a command node, when unplugged, the report is noted as undelivered instead of
        // vanishing; a delivered report is logged with the time it actually went out.
        if (commandNode_ && commandNode_->sendInput(action.report)) {
            log_.write(formatReportLine(Clock::now(), LOG_IN, action.report));
        } else {
            log_.write(formatLogLine(now, LOG_NOTE, "input report could not be delivered"));
        }
        break;
    case DeviceAction::Kind::ATTACH:
        // Unplugging the device after a failed attach keeps its state in line with there being no
        // nodes.
        if (std::string error = attach(action); !error.empty()) {
            std::cerr << "lumetta-kbsim: " << error << "\n";
            log_.write(formatLogLine(now, LOG_NOTE, "could not plug in: " + error));
            device_->unplug(now);
        }
        break;
    case DeviceAction::Kind::DETACH:
        detach();
        log_.write(formatLogLine(now, LOG_NOTE, "unplugged"));
        break;
    case DeviceAction::Kind::SAVE:
        save();
        break;
    case DeviceAction::Kind::NOTE:
        log_.write(formatLogLine(now, LOG_NOTE, action.note));
        break;
    }
}

// Removes any old nodes first, then creates the boot keyboard on the lowest free hidraw number and
// the command interface on the next free one. The USB port follows the first number, for example 3
// gives "1-4". If the command node fails, the boot node is dropped too, so neither half stays
// plugged in.
std::string Simulator::attach(const DeviceAction& action) {
    detach();
    const KeyboardState& state = device_->state();
    hid::VirtualHidrawConfig config;
    config.root = options_.root;
    config.vendorId = VENDOR_ID;
    config.productId = action.productId;
    config.bcdDevice = state.bcdDevice;
    std::string error;
    const unsigned first = freeNode(options_.root, 0);
    config.usbPort = "1-" + std::to_string(first + 1);
    // A bootloader is no keyboard: it shows only the command interface.
    if (!action.bootloader) {
        config.node = first;
        config.name = "Lumetta Simulated Keyboard";
        config.reportDescriptor = bootKeyboardDescriptor();
        config.inputReportLength = BOOT_KEYBOARD_INPUT_SIZE;
        config.interfaceNumber = 0;
        bootNode_ = hid::VirtualHidraw::create(config, &error);
        if (!bootNode_) {
            return error;
        }
        setNonBlocking(bootNode_->masterFd());
    }
    config.node = freeNode(options_.root, first);
    config.name = action.bootloader ? "Lumetta Simulated Keyboard Bootloader"
                                    : "Lumetta Simulated Keyboard Control";
    config.reportDescriptor = commandInterfaceDescriptor();
    config.inputReportLength = REPORT_SIZE;
    config.interfaceNumber = 1;
    commandNode_ = hid::VirtualHidraw::create(config, &error);
    if (!commandNode_) {
        bootNode_.reset();
        return error;
    }
    setNonBlocking(commandNode_->masterFd());
    // Bytes buffered from the previous connection must not prefix the first frame of this one.
    received_.clear();
    char text[96];
    std::snprintf(text, sizeof text, "plugged in as %04x:%04x at %s", VENDOR_ID, action.productId,
                  commandNode_->devicePath().c_str());
    log_.write(formatLogLine(Clock::now(), LOG_NOTE, text));
    return {};
}

void Simulator::detach() {
    // The command interface goes first, as the host's filter only watches that one.
    commandNode_.reset();
    bootNode_.reset();
    received_.clear();
}

// A failed save is reported on stderr only; the simulator keeps running.
void Simulator::save() {
    if (std::string error = saveStateFile(options_.stateFile, device_->state()); !error.empty()) {
        std::cerr << "lumetta-kbsim: " << error << "\n";
    }
}

// Appends what the host wrote and slices it into OUTPUT_FRAME frames of a report id byte plus
// REPORT_SIZE bytes. A read of 2 × OUTPUT_FRAME + 3 bytes yields two frames and keeps 3 bytes for
// the next read.
void Simulator::readCommandInterface() {
    std::uint8_t buffer[4096];
    const ssize_t n = ::read(commandNode_->masterFd(), buffer, sizeof buffer);
    // Zero or an error such as EAGAIN leaves the buffer untouched.
    if (n <= 0) {
        return;
    }
    const auto now = Clock::now();
    // Each write of the host is one whole report; bytes that waited this long for the rest of
    // theirs came from a short write and would shift every later report.
    if (!received_.empty() && now - lastReceived_ > INCOMPLETE_FRAME_LIMIT) {
        log_.write(formatLogLine(now, LOG_NOTE,
                                 std::to_string(received_.size()) +
                                     " bytes of an incomplete report discarded"));
        received_.clear();
    }
    lastReceived_ = now;
    received_.insert(received_.end(), buffer, buffer + n);
    std::size_t used = 0;
    for (; received_.size() - used >= OUTPUT_FRAME; used += OUTPUT_FRAME) {
        const std::uint8_t* frame = received_.data() + used;
        Report report;
        // The frame is logged before the id check, so rejected frames still show up in the log.
        std::copy(frame + 1, frame + OUTPUT_FRAME, report.begin());
        log_.write(formatReportLine(now, LOG_OUT, report));
        if (frame[0] != 0) {
            log_.write(formatLogLine(now, LOG_NOTE, "report id is not 0, ignored"));
            continue;
        }
        device_->receive(now, report);
        // An answer must not wait for the rest of a long read.
        runDue();
        // The report may have led to an unplug; the remaining frames belong to a node that no
        // longer exists.
        if (!commandNode_) {
            break;
        }
    }
    // Everything consumed, or the node gone, empties the buffer; otherwise only the trailing
    // partial frame remains.
    if (used >= received_.size() || !commandNode_) {
        received_.clear();
    } else {
        received_.erase(received_.begin(), received_.begin() + used);
    }
}

void Simulator::drainBootKeyboard() {
    // LED reports to the boot keyboard change nothing here.
    std::uint8_t buffer[256];
    // Empties the master until the non-blocking read returns no more data.
    while (::read(bootNode_->masterFd(), buffer, sizeof buffer) > 0) {
    }
}

void Simulator::acceptClients() {
    for (;;) {
        // Accepts every pending connection; EAGAIN or any other error ends the loop until the next
        // wakeup.
        const int fd = ::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        auto client = std::make_unique<Client>();
        client->fd.reset(fd);
        clients_.push_back(std::move(client));
    }
}

// Writes pending output first, then reads. EOF or an error marks the client as closing and
// completes its last line; every complete line is executed in order and its reply appended in the
// same order.
void Simulator::serveClient(Client& client, short events) {
    if (events & POLLOUT) {
        flushClient(client);
    }
    if (!(events & (POLLIN | POLLHUP | POLLERR))) {
        return;
    }
    char buffer[1024];
    const ssize_t n = ::read(client.fd.get(), buffer, sizeof buffer);
    // No data for now; the client stays open.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return;
    }
    if (n <= 0) {
        client.closing = true;
        // A last command without its newline still counts.
        if (!client.input.empty() && client.input.back() != '\n') {
            client.input += '\n';
        }
    } else {
        client.input.append(buffer, static_cast<std::size_t>(n));
    }
    for (std::size_t end; (end = client.input.find('\n')) != std::string::npos;) {
        const std::string line = client.input.substr(0, end);
        client.input.erase(0, end + 1);
        // Each line runs against the device at the current time.
        const ControlReply reply = executeControl(*device_, line, Clock::now());
        // Carry the command out before answering: after "ok" for unplug the node is gone.
        runDue();
        client.output += reply.text();
    }
    // Only the part after the last newline is left here, so this limits a single line rather than
    // the whole input.
    if (client.input.size() > MAX_CONTROL_LINE) {
        client.output += "error: line too long\n";
        client.closing = true;
    }
    flushClient(client);
}

// Sends as much as the socket takes and trims it from the front; EAGAIN keeps the rest for
// POLLOUT, while any other failure, EPIPE included since SIGPIPE is ignored, discards the output
// and closes the client.
void Simulator::flushClient(Client& client) {
    while (!client.output.empty()) {
        const ssize_t n = ::write(client.fd.get(), client.output.data(), client.output.size());
        if (n <= 0) {
            if (n < 0 && errno == EAGAIN) {
                return;
            }
            client.output.clear();
            client.closing = true;
            return;
        }
        client.output.erase(0, static_cast<std::size_t>(n));
    }
}

} // namespace lumetta::kbsim
