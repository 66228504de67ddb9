#pragma once

#include "updater/package/MessageSink.h"
#include "updater/package/PackageHeader.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace lumetta {

// The firmware an updater carries at the end of its program file, in plain form.
struct FirmwarePackage {
    PackageHeader header;
    std::array<std::vector<std::uint8_t>, IMAGE_SLOTS> firmware; // empty for an empty slot
    std::array<std::vector<std::uint8_t>, IMAGE_SLOTS> version;
};

// Random access to the bytes a package is read from.
class PackageSource {
public:
    virtual ~PackageSource() = default;
    virtual std::uint64_t size() const = 0;
    // Fills out from offset; false on any error or when fewer bytes are there.
    virtual bool readAt(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;
};

enum class PackageStatus {
    Ok,
    CannotOpen,       // the file could not be opened
    CannotReadHeader, // shorter than a header, or the read failed
    NoMarker,         // the last bytes are no package header
    ShortBlock,       // a block does not fit in the file before the header
    Overlapping,      // the package starts inside the program's own ELF image: it was cut short
    ChecksumMismatch, // a slot's blocks do not match the checksum recorded for them
    ImageTooSmall,    // a slot's blocks cannot hold what every firmware image starts with
    VersionMismatch,  // a slot's entry and its version block name different versions
    DuplicateLayout,  // two slots are for one layout
};

// The smallest firmware block a keyboard can start from: the two words the processor reads at
// the start of the firmware area when it leaves its bootloader, the initial stack pointer and
// the reset vector.
inline constexpr std::size_t MIN_FIRMWARE_BYTES = 8;

struct PackageReadResult {
    PackageStatus status = PackageStatus::CannotOpen;
    FirmwarePackage package;
    // Per slot: false when one of its blocks did not fit or could not be read.
    std::array<bool, IMAGE_SLOTS> slotComplete{};
    // Per slot: true when a checksum is recorded and the blocks read do not match it.
    std::array<bool, IMAGE_SLOTS> slotChecksumMismatch{};
    // Per slot: its firmware block is shorter than MIN_FIRMWARE_BYTES, or its version block
    // cannot hold both version records.
    std::array<bool, IMAGE_SLOTS> slotTooSmall{};
    // Per slot: the version in its entry differs from the one in its version block.
    std::array<bool, IMAGE_SLOTS> slotVersionMismatch{};
    // Per slot: the earlier filled slot for the same layout, or -1.
    std::array<int, IMAGE_SLOTS> slotSameLayoutAs{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    // Where the package starts in the file (its first block); meaningful when status is Ok.
    std::uint64_t packageStart = 0;
};

// Reads a package from the end of source. Every length in the header is checked against the
// bytes that are really there before anything is allocated or read, so the memory used never
// exceeds the file's size plus a constant; a block that does not fit marks its slot incomplete
// and the load as failed, and the other slots are still read. A package is damaged, too, when it
// would start inside the program's own ELF image (it lost bytes at its start and borrows the
// program's), when a slot's recorded checksum does not match its blocks, when a slot's blocks
// are too short to be an image, when a slot's entry names another version than its version
// block (the keyboard would report the block's), or when two slots are for one layout (which of
// them a keyboard gets would depend on the order alone).
PackageReadResult readFirmwarePackage(const PackageSource& source);
PackageReadResult readFirmwarePackage(const std::filesystem::path& path);

// The text of the message a failed read shows.
UserMessage packageFailureMessage(PackageStatus status);

// One line saying why a read failed, for standard error ("the firmware package is damaged: slot 0
// does not match its checksum").
std::string packageFailureReason(const PackageReadResult& result);

// Reads the package of the program file at path into package. On failure the user is told through
// messages, and package is left as it was.
bool loadFirmwarePackage(const std::filesystem::path& path, MessageSink& messages,
                         FirmwarePackage& package);
// The same, also handing back the status and the one-line reason of a failure.
bool loadFirmwarePackage(const std::filesystem::path& path, MessageSink& messages,
                         FirmwarePackage& package, std::string& reason);

// Packages made by other packers record no checksum, and their images are taken as they are.
// One line naming the filled slots without one ("the image of slot 0 carries no checksum and
// could not be verified"), or empty when every filled slot has one.
std::string unverifiedImagesNotice(const FirmwarePackage& package);

} // namespace lumetta
