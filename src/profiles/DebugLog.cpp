/*
 * Writes timestamped lines to a log file on the desktop and to debug output, but only after
 * enableDebugLog has turned the shared switch on. writeLog formats a printf-style message and
 * hands it to writeLogText. writeLogText stamps the message with the local time (formatLogLine),
 * appends it to the file (appendLogLine) and echoes it as UTF-8. The file is UTF-16LE: a new,
 * empty file first receives the FF FE mark, and an exclusive lock keeps programs that log at once
 * from mixing their bytes.
 */
#include "profiles/DebugLog.h"

#include "platform/os/DebugOutput.h"
#include "platform/os/UniqueFd.h"
#include "platform/os/Utf16.h"
#include "platform/os/XdgFolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace lumetta {

namespace {

// Off until enableDebugLog is called; it is atomic so any thread may test it without a lock.
std::atomic<bool> debugSwitch{false};

// A write may take fewer bytes than offered, so the loop goes on from the first unwritten byte. A
// call cut short by a signal (EINTR) is retried; any other error, or a write of zero bytes,
// returns false and leaves what was already written in the file.
bool writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Low byte first: u'A' (0x0041) becomes 41 00, the order that the FF FE mark announces.
void appendLittleEndian(std::vector<std::uint8_t>& out, std::u16string_view text) {
    for (const char16_t unit : text) {
        out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
}

// Two passes: vsnprintf with no buffer only measures, and it uses a copy of the list because a
// pass consumes the arguments. A zero or negative length (an empty result or a format error) gives
// an empty message.
std::string formatMessage(const char* format, va_list arguments) {
    va_list measure;
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0) {
        return {};
    }
    // One unit more than the length for the terminator vsnprintf writes; the resize below drops it
    // again.
    std::string message(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(message.data(), message.size(), format, arguments);
    message.resize(static_cast<std::size_t>(length));
    return message;
}

} // namespace

void enableDebugLog() {
    debugSwitch.store(true);
}
bool debugLogEnabled() {
    return debugSwitch.load();
}

// An unknown desktop folder gives an empty path, and appendLogLine then writes nothing.
std::filesystem::path logFilePath() {
    const std::filesystem::path desktop = os::desktopFolder();
    return desktop.empty() ? std::filesystem::path() : desktop / "Tarnwick Setup.log";
}

// The stamp reads like "03/07 14:05 "; with no time or a failed strftime the line has no stamp.
// The message is cut to MAX_LOG_MESSAGE_UNITS UTF-16 units before "\r\n" is added, so the break
// always survives.
std::u16string formatLogLine(std::string_view message, const std::tm* localTime) {
    char stamp[128] = "";
    if (localTime == nullptr ||
        std::strftime(stamp, sizeof stamp, "%m/%d %H:%M ", localTime) == 0) {
        stamp[0] = '\0';
    }
    std::u16string line = os::utf8ToUtf16(stamp);
    const std::u16string text = os::utf8ToUtf16(message);
    line += os::cutUtf16(text, MAX_LOG_MESSAGE_UNITS);
    line += u"\r\n";
    return line;
}

// Returns false for an empty path, a file that cannot be opened or anything that is not a regular
// file.
bool appendLogLine(const std::filesystem::path& path, std::u16string_view line) {
    if (path.empty()) {
        return false;
    }
    // A pipe or a device named like the log must neither block nor receive it.
    os::UniqueFd fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    // Two programs may log at once; the lock keeps the mark from being written twice and lines
    // from interleaving.
    ::flock(fd.get(), LOCK_EX);
    std::vector<std::uint8_t> bytes;
    // The size is looked at only after the lock is held, so of two programs starting on a new
    // file, just the first writes the mark.
    if (::fstat(fd.get(), &info) == 0 && info.st_size == 0) {
        bytes = {0xFF, 0xFE};
    }
    appendLittleEndian(bytes, line);
    return writeAll(fd.get(), bytes);
}

// localtime_r returns null when it cannot convert, and formatLogLine then leaves out the stamp.
// The line goes to debug output whether or not the file took it.
void writeLogText(std::string_view message) {
    if (!debugLogEnabled()) {
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    const std::u16string line = formatLogLine(message, ::localtime_r(&now, &local));
    appendLogLine(logFilePath(), line);
    os::debugOutput(os::utf16ToUtf8(line));
}

// A null format writes nothing, like a switched-off log.
void writeLog(const char* format, ...) {
    if (!debugLogEnabled() || format == nullptr) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    const std::string message = formatMessage(format, arguments);
    va_end(arguments);
    writeLogText(message);
}

} // namespace lumetta
