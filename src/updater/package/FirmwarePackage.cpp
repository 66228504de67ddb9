/*
 * Finds, reads and judges the firmware package at the end of a program file, and turns a failed
 * read into user text. readFirmwarePackage decodes the header from the last bytes of the file. It
 * then walks the slot table backwards from the header, reading each slot's firmware and version
 * block. It rejects the package in a fixed order: blocks that do not fit, a start inside the
 * program's ELF image, checksum mismatches, and then the slot checks of checkSlots. Per-slot flags
 * in PackageReadResult record what was found, so packageFailureReason can name slots afterwards.
 * loadFirmwarePackage joins reading, reporting through a MessageSink and handing the package over.
 */
#include "updater/package/FirmwarePackage.h"

#include "platform/os/RegularFile.h"
#include "platform/os/UniqueFd.h"
#include "updater/package/ElfImageEnd.h"
#include "updater/package/ImageCrc.h"
#include "updater/package/PackageScramble.h"
#include "updater/package/VersionBlock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lumetta {

namespace {

// A PackageSource over an open descriptor, read with pread so that reads at any offset need no
// shared file position.
class FileSource final : public PackageSource {
public:
    // The size is taken as given, not queried; with 0, every read of the header is rejected before
    // readAt is called.
    FileSource(os::UniqueFd fd, std::uint64_t size) : fd_(std::move(fd)), size_(size) {}
    std::uint64_t size() const override { return size_; }
    // Loops because pread may return fewer bytes than asked. An interrupted call is retried. An
    // end of file (0 bytes) or any other error fails the whole read, so out is either filled
    // completely or the call returns false.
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
    // Owned by the source and released with it.
    os::UniqueFd fd_;
    std::uint64_t size_;
};

// Reads length bytes at position into block when they lie within [0, end); the position may
// have run below 0 after lengths that did not fit.
bool readBlock(const PackageSource& source, std::int64_t position, std::uint32_t length,
               std::vector<std::uint8_t>& block) {
    // The caller subtracts length from position before calling. So a non-negative position means
    // the block ends at or before where the next block, or the header, begins. This is what keeps
    // the resize below within the file's size.
    if (position < 0) {
        return false;
    }
    block.resize(length);
    if (!source.readAt(static_cast<std::uint64_t>(position), block)) {
        // A failed read leaves no partial bytes behind, so an incomplete block keeps an empty
        // buffer.
        block.clear();
        return false;
    }
    // Each block is unscrambled on its own, just as buildPackageBytes scrambles each block
    // separately.
    unscramble(block);
    return true;
}

// Decimal fields joined by dots, e.g. 1, 2 and 5 give "1.2.5".
std::string versionText(unsigned major, unsigned minor, std::uint32_t build) {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build);
}

// The marked slots in ascending order, comma separated, e.g. slots 1 and 4 give "1, 4"; empty when
// no slot is marked.
std::string slotList(const std::array<bool, IMAGE_SLOTS>& marked) {
    std::string slots;
    for (int slot = 0; slot < IMAGE_SLOTS; ++slot) {
        if (marked[slot]) {
            slots += (slots.empty() ? "" : ", ") + std::to_string(slot);
        }
    }
    return slots;
}

// The checks a package whose blocks are all there and intact must still pass: each filled slot
// holds an image a keyboard could start and report the version of, under the version its entry
// promises, and no layout has two images. The first kind of fault found decides the status.
PackageStatus checkSlots(PackageReadResult& result) {
    const FirmwarePackage& package = result.package;
    bool tooSmall = false;
    bool versionMismatch = false;
    bool duplicate = false;
    // Every slot is checked and flagged even after a fault is found, so the reason text can later
    // name the first flagged slot of whichever kind decides the status.
    for (int slot = 0; slot < IMAGE_SLOTS; ++slot) {
        const ImageEntry& image = package.header.Images[slot];
        // An empty slot is skipped here, and below it is never taken as an earlier duplicate.
        if (image.FirmwareLength == 0) {
            continue;
        }
        // parseVersionBlock is only called once the version block is long enough to hold a whole
        // version block.
        if (package.firmware[slot].size() < MIN_FIRMWARE_BYTES ||
            package.version[slot].size() < VERSION_BLOCK_SIZE) {
            result.slotTooSmall[slot] = tooSmall = true;
        } else {
            const VersionBlockInfo block = parseVersionBlock(package.version[slot]);
            if (block.major != image.VersionMajor || block.minor != image.VersionMinor ||
                block.build != image.VersionBuild) {
                result.slotVersionMismatch[slot] = versionMismatch = true;
            }
        }
        // Only earlier filled slots are compared. For slots 2 and 5 of one layout, slot 5 records
        // 2 and slot 2 records nothing.
        for (int earlier = 0; earlier < slot; ++earlier) {
            const ImageEntry& other = package.header.Images[earlier];
            if (other.FirmwareLength != 0 && other.LayoutId == image.LayoutId) {
                result.slotSameLayoutAs[slot] = earlier;
                duplicate = true;
                break;
            }
        }
    }
    // Fixed precedence: too small first, then version mismatch, then duplicate layout.
    if (tooSmall) {
        return PackageStatus::ImageTooSmall;
    }
    if (versionMismatch) {
        return PackageStatus::VersionMismatch;
    }
    return duplicate ? PackageStatus::DuplicateLayout : PackageStatus::Ok;
}

} // namespace

// Stages run from cheap to costly and stop at the first that fails, so the flags of later stages
// stay all false.
PackageReadResult readFirmwarePackage(const PackageSource& source) {
    PackageReadResult result;
    const std::uint64_t size = source.size();
    std::array<std::uint8_t, PACKAGE_HEADER_SIZE> raw{};
    // The header is the last PACKAGE_HEADER_SIZE bytes. Checking the size first keeps size minus
    // header from wrapping below zero.
    if (size < PACKAGE_HEADER_SIZE || !source.readAt(size - PACKAGE_HEADER_SIZE, raw)) {
        result.status = PackageStatus::CannotReadHeader;
        return result;
    }
    // The header is unscrambled as one piece, as the builder scrambles it as one piece.
    unscramble(raw);
    FirmwarePackage& package = result.package;
    package.header = decodePackageHeader(raw);
    // Without the marker none of the header's lengths are used.
    if (!hasPackageMarker(package.header)) {
        result.status = PackageStatus::NoMarker;
        return result;
    }
    // Sizes far beyond any file cannot overflow: nine slots of two 32-bit lengths stay far
    // inside 63 bits.
    std::int64_t position = static_cast<std::int64_t>(size - PACKAGE_HEADER_SIZE);
    bool complete = true;
    // Blocks are stored slot 0 first with the header last, so they are found walking backwards
    // from the header: each version block sits just before the position, and its firmware block
    // just before that. Example: a size of 10000 with only slot 8 filled, firmware 4000 and
    // version 100. Position starts at 7148, the version block is read at 7048, the firmware at
    // 3048, and packageStart becomes 3048.
    for (int slot = IMAGE_SLOTS - 1; slot >= 0; --slot) {
        const ImageEntry& image = package.header.Images[slot];
        bool slotOk = true;
        // Both lengths are subtracted even for an empty slot, so a nonzero version length there
        // still moves the position of every earlier slot.
        position -= image.VersionLength;
        if (image.FirmwareLength != 0) {
            slotOk = readBlock(source, position, image.VersionLength, package.version[slot]);
        }
        position -= image.FirmwareLength;
        if (image.FirmwareLength != 0) {
            // readBlock runs before the &&, so the firmware block is read even when the version
            // block failed; either failure leaves the slot incomplete.
            slotOk =
                readBlock(source, position, image.FirmwareLength, package.firmware[slot]) && slotOk;
        }
        result.slotComplete[slot] = slotOk;
        complete = complete && slotOk;
    }
    // A position that ran below zero, from lengths larger than the bytes before them, is stored as
    // 0.
    result.packageStart = position < 0 ? 0 : static_cast<std::uint64_t>(position);
    if (!complete) {
        result.status = PackageStatus::ShortBlock;
        return result;
    }
    // Headers that claim more than lies before the header describe no program this package
    // was appended to (the first block of a package written alone may look like one).
    const auto programEnd = elfImageEnd(source);
    // Example: an ELF image ending at 3200 with packageStart 3048 gives Overlapping. When no ELF
    // image is found, this check is skipped.
    if (programEnd && *programEnd <= size - PACKAGE_HEADER_SIZE &&
        result.packageStart < *programEnd) {
        result.status = PackageStatus::Overlapping;
        return result;
    }
    bool checksumsMatch = true;
    for (int slot = 0; slot < IMAGE_SLOTS; ++slot) {
        const std::uint32_t recorded = storedImageCrc(package.header.Images[slot]);
        // A recorded 0 means no checksum, and an empty slot is never checked, so such slots pass
        // here; unverifiedImagesNotice reports the former.
        if (recorded != 0 && package.header.Images[slot].FirmwareLength != 0 &&
            recorded != imageCrc(package.firmware[slot], package.version[slot])) {
            result.slotChecksumMismatch[slot] = true;
            checksumsMatch = false;
        }
    }
    if (!checksumsMatch) {
        result.status = PackageStatus::ChecksumMismatch;
        return result;
    }
    // Reached only when every block was read, the package starts at or after the ELF image end (or
    // the check did not apply), and every recorded checksum matches.
    result.status = checkSlots(result);
    return result;
}

PackageReadResult readFirmwarePackage(const std::filesystem::path& path) {
    // A folder, a pipe or a device is no package: only a regular file is read. What is there
    // but is no regular file reads as a file without content.
    os::RegularFile file = os::openRegularFile(path);
    // A directory or invalid-argument error is read through an empty source of size 0, which fails
    // as CannotReadHeader. Any other open failure returns the default result, whose status is
    // CannotOpen.
    if (!file.fd &&
        (file.error == std::errc::is_a_directory || file.error == std::errc::invalid_argument)) {
        return readFirmwarePackage(FileSource(os::UniqueFd(), 0));
    }
    if (!file.fd) {
        return PackageReadResult{};
    }
    // The source reports the size that openRegularFile handed back with the descriptor.
    return readFirmwarePackage(FileSource(std::move(file.fd), file.size));
}

UserMessage packageFailureMessage(PackageStatus status) {
    // Only CannotOpen and NoMarker get their own text. Every other status, Ok included, falls
    // through to the generic failure message. The CannotOpen text keeps a trailing newline and has
    // an empty caption and no icon.
    switch (status) {
    case PackageStatus::CannotOpen:
        return {"Can not open Program file!\n", "", MessageIcon::None};
    case PackageStatus::NoMarker:
        return {"Fail to find firmware information!", "Error", MessageIcon::Error};
    case PackageStatus::CannotReadHeader:
    case PackageStatus::ShortBlock:
    case PackageStatus::Overlapping:
    case PackageStatus::ChecksumMismatch:
    case PackageStatus::ImageTooSmall:
    case PackageStatus::VersionMismatch:
    case PackageStatus::DuplicateLayout:
    case PackageStatus::Ok:
        break;
    }
    return {"Fail to read Program file!", "Error", MessageIcon::Error};
}

namespace {

// Reports only the first flagged slot. For that slot, a short firmware block is named before a
// short version block. The fallback text is used when no slot is flagged.
std::string tooSmallReason(const PackageReadResult& result) {
    for (int slot = 0; slot < IMAGE_SLOTS; ++slot) {
        if (!result.slotTooSmall[slot]) {
            continue;
        }
        const std::size_t firmware = result.package.firmware[slot].size();
        if (firmware < MIN_FIRMWARE_BYTES) {
            return "the image of slot " + std::to_string(slot) + " has " +
                   std::to_string(firmware) + " bytes (at least " +
                   std::to_string(MIN_FIRMWARE_BYTES) + " needed)";
        }
        return "the version block of slot " + std::to_string(slot) + " has " +
               std::to_string(result.package.version[slot].size()) + " bytes (at least " +
               std::to_string(VERSION_BLOCK_SIZE) + " needed)";
    }
    return "an image is too small";
}

// Re-parses the version block of the first flagged slot to show both versions, e.g. "slot 3 says
// version 1.2.5 but its version block says 1.2.4". checkSlots flags a mismatch only on slots that
// passed its size test.
std::string versionMismatchReason(const PackageReadResult& result) {
    for (int slot = 0; slot < IMAGE_SLOTS; ++slot) {
        if (!result.slotVersionMismatch[slot]) {
            continue;
        }
        const ImageEntry& image = result.package.header.Images[slot];
        const VersionBlockInfo block = parseVersionBlock(result.package.version[slot]);
        return "slot " + std::to_string(slot) + " says version " +
               versionText(image.VersionMajor, image.VersionMinor, image.VersionBuild) +
               " but its version block says " + versionText(block.major, block.minor, block.build);
    }
    return "a slot's version differs from its version block's";
}

} // namespace

std::string packageFailureReason(const PackageReadResult& result) {
    const std::string damaged = "the firmware package is damaged: ";
    switch (result.status) {
    case PackageStatus::Ok:
        return {};
    case PackageStatus::CannotOpen:
        return "the program file cannot be opened to read its firmware package";
    case PackageStatus::CannotReadHeader:
    case PackageStatus::NoMarker:
        return "no firmware package at the end of the program file";
    case PackageStatus::ShortBlock:
        return damaged + "a block does not fit in the file";
    case PackageStatus::Overlapping:
        return damaged + "it is cut short at its start";
    case PackageStatus::ChecksumMismatch:
        // The slots are listed comma separated, e.g. "slot 0, 3 does not match its checksum".
        return damaged + "slot " + slotList(result.slotChecksumMismatch) +
               " does not match its checksum";
    case PackageStatus::ImageTooSmall:
        return damaged + tooSmallReason(result);
    case PackageStatus::VersionMismatch:
        return damaged + versionMismatchReason(result);
    case PackageStatus::DuplicateLayout:
        break;
    }
    // Only DuplicateLayout gets here. The first slot that records an earlier twin names both, e.g.
    // slots 2 and 5 of layout 1 give "slots 2 and 5 are both for layout 1".
    for (int slot = 0; slot < IMAGE_SLOTS; ++slot) {
        const int first = result.slotSameLayoutAs[slot];
        if (first >= 0) {
            return damaged + "slots " + std::to_string(first) + " and " + std::to_string(slot) +
                   " are both for layout " +
                   std::to_string(result.package.header.Images[slot].LayoutId);
        }
    }
    return damaged + "two slots are for one layout";
}

bool loadFirmwarePackage(const std::filesystem::path& path, MessageSink& messages,
                         FirmwarePackage& package) {
    std::string reason;
    // The reason is dropped; messages still receives the failure text.
    return loadFirmwarePackage(path, messages, package, reason);
}

bool loadFirmwarePackage(const std::filesystem::path& path, MessageSink& messages,
                         FirmwarePackage& package, std::string& reason) {
    PackageReadResult result = readFirmwarePackage(path);
    // On failure package is not touched, so whatever the caller held before stays in place.
    if (result.status != PackageStatus::Ok) {
        reason = packageFailureReason(result);
        messages.show(packageFailureMessage(result.status));
        return false;
    }
    // Cleared on success so a reused string never carries an earlier failure.
    reason.clear();
    package = std::move(result.package);
    return true;
}

std::string unverifiedImagesNotice(const FirmwarePackage& package) {
    // A filled slot whose recorded checksum is 0 was accepted by the reader without any check.
    std::array<bool, IMAGE_SLOTS> unchecked{};
    int count = 0;
    for (int slot = 0; slot < IMAGE_SLOTS; ++slot) {
        const ImageEntry& image = package.header.Images[slot];
        if (image.FirmwareLength != 0 && storedImageCrc(image) == 0) {
            unchecked[slot] = true;
            ++count;
        }
    }
    if (count == 0) {
        return {};
    }
    // The count picks singular or plural wording, e.g. slots 1 and 4 give "the images of slots 1,
    // 4 carry no checksum and could not be verified".
    return (count == 1 ? "the image of slot " : "the images of slots ") + slotList(unchecked) +
           (count == 1 ? " carries" : " carry") + " no checksum and could not be verified";
}

} // namespace lumetta
