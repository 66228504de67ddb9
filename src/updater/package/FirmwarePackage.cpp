#include "updater/package/FirmwarePackage.h"

#include "platform/os/RegularFile.h"
#include "platform/os/UniqueFd.h"
#include "updater/package/ElfImageEnd.h"
#include "updater/package/ImageCrc.h"
#include "updater/package/PackageScramble.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lumetta {

namespace {

class FileSource final : public PackageSource {
public:
    FileSource(os::UniqueFd fd, std::uint64_t size) : fd_(std::move(fd)), size_(size) {}
    std::uint64_t size() const override { return size_; }
    bool readAt(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t got = ::pread(fd_.get(), out.data() + done, out.size() - done,
                                        static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    os::UniqueFd fd_;
    std::uint64_t size_;
};

// Reads length bytes at position into block when they lie within [0, end); the position may
// have run below 0 after lengths that did not fit.
bool readBlock(const PackageSource& source, std::int64_t position, std::uint32_t length,
               std::vector<std::uint8_t>& block) {
    if (position < 0) {
        return false;
    }
    block.resize(length);
    if (!source.readAt(static_cast<std::uint64_t>(position), block)) {
        block.clear();
        return false;
    }
    unscramble(block);
    return true;
}

} // namespace

PackageReadResult readFirmwarePackage(const PackageSource& source) {
    PackageReadResult result;
    const std::uint64_t size = source.size();
    std::array<std::uint8_t, PACKAGE_HEADER_SIZE> raw{};
    if (size < PACKAGE_HEADER_SIZE || !source.readAt(size - PACKAGE_HEADER_SIZE, raw)) {
        result.status = PackageStatus::CannotReadHeader;
        return result;
    }
    unscramble(raw);
    FirmwarePackage& package = result.package;
    package.header = decodePackageHeader(raw);
    if (!hasPackageMarker(package.header)) {
        result.status = PackageStatus::NoMarker;
        return result;
    }
    // Sizes far beyond any file cannot overflow: nine slots of two 32-bit lengths stay far
    // inside 63 bits.
    std::int64_t position = static_cast<std::int64_t>(size - PACKAGE_HEADER_SIZE);
    bool complete = true;
    for (int slot = IMAGE_SLOTS - 1; slot >= 0; --slot) {
        const ImageEntry& image = package.header.Images[slot];
        bool slotOk = true;
        position -= image.VersionLength;
        if (image.FirmwareLength != 0) {
            slotOk = readBlock(source, position, image.VersionLength, package.version[slot]);
        }
        position -= image.FirmwareLength;
        if (image.FirmwareLength != 0) {
            slotOk =
                readBlock(source, position, image.FirmwareLength, package.firmware[slot]) && slotOk;
        }
        result.slotComplete[slot] = slotOk;
        complete = complete && slotOk;
    }
    result.packageStart = position < 0 ? 0 : static_cast<std::uint64_t>(position);
    if (!complete) {
        result.status = PackageStatus::ShortBlock;
        return result;
    }
    // Headers that claim more than lies before the header describe no program this package
    // was appended to (the first block of a package written alone may look like one).
    const auto programEnd = elfImageEnd(source);
    if (programEnd && *programEnd <= size - PACKAGE_HEADER_SIZE &&
        result.packageStart < *programEnd) {
        result.status = PackageStatus::Overlapping;
        return result;
    }
    bool checksumsMatch = true;
    for (int slot = 0; slot < IMAGE_SLOTS; ++slot) {
        const std::uint32_t recorded = storedImageCrc(package.header.Images[slot]);
        if (recorded != 0 && package.header.Images[slot].FirmwareLength != 0 &&
            recorded != imageCrc(package.firmware[slot], package.version[slot])) {
            result.slotChecksumMismatch[slot] = true;
            checksumsMatch = false;
        }
    }
    result.status = checksumsMatch ? PackageStatus::Ok : PackageStatus::ChecksumMismatch;
    return result;
}

PackageReadResult readFirmwarePackage(const std::filesystem::path& path) {
    // A folder, a pipe or a device is no package: only a regular file is read. What is there
    // but is no regular file reads as a file without content.
    os::RegularFile file = os::openRegularFile(path);
    if (!file.fd &&
        (file.error == std::errc::is_a_directory || file.error == std::errc::invalid_argument)) {
        return readFirmwarePackage(FileSource(os::UniqueFd(), 0));
    }
    if (!file.fd) {
        return PackageReadResult{};
    }
    return readFirmwarePackage(FileSource(std::move(file.fd), file.size));
}

UserMessage packageFailureMessage(PackageStatus status) {
    switch (status) {
    case PackageStatus::CannotOpen:
        return {"Can not open Program file!\n", "", MessageIcon::None};
    case PackageStatus::NoMarker:
        return {"Fail to find firmware information!", "Error", MessageIcon::Error};
    case PackageStatus::CannotReadHeader:
    case PackageStatus::ShortBlock:
    case PackageStatus::Overlapping:
    case PackageStatus::ChecksumMismatch:
    case PackageStatus::Ok:
        break;
    }
    return {"Fail to read Program file!", "Error", MessageIcon::Error};
}

std::string packageFailureReason(const PackageReadResult& result) {
    switch (result.status) {
    case PackageStatus::Ok:
        return {};
    case PackageStatus::CannotOpen:
        return "the program file cannot be opened to read its firmware package";
    case PackageStatus::CannotReadHeader:
    case PackageStatus::NoMarker:
        return "no firmware package at the end of the program file";
    case PackageStatus::ShortBlock:
        return "the firmware package is damaged: a block does not fit in the file";
    case PackageStatus::Overlapping:
        return "the firmware package is damaged: it is cut short at its start";
    case PackageStatus::ChecksumMismatch:
        break;
    }
    std::string slots;
    for (int slot = 0; slot < IMAGE_SLOTS; ++slot) {
        if (result.slotChecksumMismatch[slot]) {
            slots += (slots.empty() ? "" : ", ") + std::to_string(slot);
        }
    }
    return "the firmware package is damaged: slot " + slots + " does not match its checksum";
}

bool loadFirmwarePackage(const std::filesystem::path& path, MessageSink& messages,
                         FirmwarePackage& package) {
    std::string reason;
    return loadFirmwarePackage(path, messages, package, reason);
}

bool loadFirmwarePackage(const std::filesystem::path& path, MessageSink& messages,
                         FirmwarePackage& package, std::string& reason) {
    PackageReadResult result = readFirmwarePackage(path);
    if (result.status != PackageStatus::Ok) {
        reason = packageFailureReason(result);
        messages.show(packageFailureMessage(result.status));
        return false;
    }
    reason.clear();
    package = std::move(result.package);
    return true;
}

} // namespace lumetta
