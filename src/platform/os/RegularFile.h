#pragma once

#include "platform/os/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

namespace lumetta::os {

// Every file the programs read comes through here. A path may name anything: a pipe with no
// writer would block an ordinary open for ever, a device would never end, a folder reads as an
// error halfway. So the open never waits, and only a regular file (after symbolic links) is
// handed on; anything else is unreadable, with EISDIR for a folder and EINVAL for the rest.
struct RegularFile {
    UniqueFd fd;
    std::uint64_t size = 0;
    std::error_code error; // set when fd is not valid
};

RegularFile openRegularFile(const std::filesystem::path& path);

struct FileContent {
    enum class Status { Ok, Missing, TooLarge, Failed };
    Status status = Status::Failed;
    std::vector<std::uint8_t> bytes;
    std::error_code error;
};

// Reads a whole regular file, refusing one larger than limit bytes before reading any of it.
FileContent readFileLimited(const std::filesystem::path& path, std::size_t limit);

} // namespace lumetta::os
