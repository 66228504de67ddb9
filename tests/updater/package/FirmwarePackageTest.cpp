/*
 * Tests that firmware packages built in memory read back correctly, and that damaged, forged or
 * inconsistent ones are refused with the right status and message. The helpers build a sample
 * package and write its bytes, alone or behind a program, into a temporary folder. Tests then
 * compare what `readFirmwarePackage` and `loadFirmwarePackage` report. `editHeader` forges bad
 * packages: it decodes the scrambled header stored in the file's last `PACKAGE_HEADER_SIZE` bytes,
 * changes fields and stores it again. In every test that writes a file, the file holds its slots'
 * firmware and version blocks in slot order, with the header last.
 */
#include "updater/package/FirmwarePackage.h"

#include "updater/package/ImageCrc.h"
#include "updater/package/PackageBuilder.h"
#include "updater/package/PackageScramble.h"
#include "updater/package/VersionBlock.h"

#include "TestFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

namespace lumetta {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::TempFolder;

// Byte i is `i * 7 + seed` cut to 8 bits, so contents are repeatable and differ by seed: seed 2
// gives 2, 9, 16 and so on.
Bytes pattern(std::size_t length, std::uint8_t seed) {
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + seed);
    }
    return bytes;
}

// Each listed slot gets firmware of `1000 + 4 * slot` bytes seeded with the slot number, and a
// version block for version 1.2.slot. Its header entry gets layout id `slot + 1` and the same
// version, so entry and block agree. For example, slot 2 has 1008 bytes, layout 3 and version
// 1.2.2. Header lengths and checksums are left untouched here; after `buildPackageBytes` slot 2
// reads back with lengths 1008 and 120.
FirmwarePackage samplePackage(std::initializer_list<int> slots) {
    FirmwarePackage package;
    PackageHeader& h = package.header;
    h.ModelId = {'L', 'U', 'M', 'E', 'T', 'T', 'A', '-', 'S', 'I', 'M', '-', '0', '0', '0', '1'};
    h.BootVendorId = 0x04D9;
    h.BootProductId = 0x1203;
    h.AppVendorId = 0x04D9;
    h.AppProductId = 0x0203;
    h.BlockSize = 56;
    setFieldText(h.Title, u"Updater");
    setFieldText(h.VersionText, u"V1.02");
    for (int slot : slots) {
        package.firmware[slot] = pattern(1000 + 4 * slot, static_cast<std::uint8_t>(slot));
        package.version[slot] = buildVersionBlock(u"V1.02", 1, 2, slot);
        h.Images[slot].LayoutId = static_cast<std::uint16_t>(slot + 1);
        h.Images[slot].VersionMajor = 1;
        h.Images[slot].VersionMinor = 2;
        h.Images[slot].VersionBuild = static_cast<std::uint32_t>(slot);
        setFieldText(h.Images[slot].Name, u"Layout");
    }
    return package;
}

// `testing::writeBytes` takes a string, so the bytes are copied into one unchanged.
void writeFile(const fs::path& path, const Bytes& bytes) {
    testing::writeBytes(path, std::string(bytes.begin(), bytes.end()));
}

// Rewrites the stored header at the end of a package file through edit.
template <typename Edit> void editHeader(Bytes& file, Edit edit) {
    // The header is stored scrambled, so it is unscrambled before decoding and scrambled again
    // after encoding. `file` must hold at least a whole header.
    std::array<std::uint8_t, PACKAGE_HEADER_SIZE> raw;
    std::copy(file.end() - PACKAGE_HEADER_SIZE, file.end(), raw.begin());
    unscramble(raw);
    PackageHeader header = decodePackageHeader(raw);
    edit(header);
    raw = encodePackageHeader(header);
    scramble(raw);
    std::copy(raw.begin(), raw.end(), file.end() - PACKAGE_HEADER_SIZE);
}

// The package is appended to 5000 bytes of program, so its start must be found at offset 5000 and
// nothing before it may be taken as package.
TEST(FirmwarePackage, ReadsBackWhatWasBuiltBehindAProgram) {
    TempFolder folder;
    const FirmwarePackage built = samplePackage({0, 2, 8});
    Bytes file = pattern(5000, 99); // the program itself
    const Bytes package = buildPackageBytes(built);
    file.insert(file.end(), package.begin(), package.end());
    writeFile(folder / "Reflasher", file);

    RecordingMessageSink messages;
    FirmwarePackage loaded;
    ASSERT_TRUE(loadFirmwarePackage(folder / "Reflasher", messages, loaded));
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(loaded.firmware, built.firmware);
    EXPECT_EQ(loaded.version, built.version);
    // This is 1000 + 4 * 2 for slot 2; the unfilled slot 1 reads as length 0.
    EXPECT_EQ(loaded.header.Images[2].FirmwareLength, 1008u);
    EXPECT_EQ(loaded.header.Images[2].VersionLength, 120u);
    EXPECT_EQ(loaded.header.Images[1].FirmwareLength, 0u);
    EXPECT_EQ(fieldText(loaded.header.VersionText), u"V1.02");
    EXPECT_EQ(readFirmwarePackage(folder / "Reflasher").packageStart, 5000u);
}

// The file size is exactly slot 2's firmware, its version block and the header. Nothing else from
// the unfilled slots takes space, and the package starts at 0.
TEST(FirmwarePackage, OnlySlotTwoFilledSitsRightBeforeTheHeader) {
    TempFolder folder;
    const Bytes package = buildPackageBytes(samplePackage({2}));
    ASSERT_EQ(package.size(), 1008u + 120u + PACKAGE_HEADER_SIZE);
    writeFile(folder / "p", package);
    const PackageReadResult result = readFirmwarePackage(folder / "p");
    ASSERT_EQ(result.status, PackageStatus::Ok);
    EXPECT_EQ(result.package.firmware[2], pattern(1008, 2));
    EXPECT_EQ(result.packageStart, 0u);
}

// For each bad input, `readFirmwarePackage` must give the listed status. `loadFirmwarePackage`
// must return false with exactly one user message and leave the target package as it was.
TEST(FirmwarePackage, FailuresShowTheirMessage) {
    TempFolder folder;
    const Bytes good = buildPackageBytes(samplePackage({0}));
    Bytes noMarker = good;
    // A changed marker byte makes the header unrecognisable, the same outcome as a file with no
    // package at all.
    editHeader(noMarker, [](PackageHeader& h) { h.Marker[7] = '3'; });
    Bytes tooLong = good;
    // One extra firmware byte makes the only slot reach one byte before the start of a file that
    // holds nothing but the package.
    editHeader(tooLong, [](PackageHeader& h) { h.Images[0].FirmwareLength += 1; });
    fs::create_directories(folder / "dir");
    // A pipe with no writer would hold an ordinary open for ever.
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);

    struct Case {
        std::string name;
        std::optional<Bytes> content; // nullopt: no such file
        PackageStatus status;
        UserMessage message;
    };
    // Only the missing file gets this message. It has no title or icon, unlike the read failures.
    const UserMessage cannotOpen{"Can not open Program file!\n", "", MessageIcon::None};
    const UserMessage cannotRead{"Fail to read Program file!", "Error", MessageIcon::Error};
    const UserMessage noInfo{"Fail to find firmware information!", "Error", MessageIcon::Error};
    // "short" is one byte below a whole header. "dir" and "pipe" exist but get no content, and are
    // reported as unreadable rather than unopenable.
    const Case cases[] = {
        {"missing", std::nullopt, PackageStatus::CannotOpen, cannotOpen},
        {"empty", Bytes{}, PackageStatus::CannotReadHeader, cannotRead},
        {"short", Bytes(PACKAGE_HEADER_SIZE - 1, 0), PackageStatus::CannotReadHeader, cannotRead},
        {"plain program", pattern(10000, 3), PackageStatus::NoMarker, noInfo},
        {"no marker", noMarker, PackageStatus::NoMarker, noInfo},
        {"block beyond the start", tooLong, PackageStatus::ShortBlock, cannotRead},
        {"dir", std::nullopt, PackageStatus::CannotReadHeader, cannotRead},
        {"pipe", std::nullopt, PackageStatus::CannotReadHeader, cannotRead},
    };
    for (const auto& c : cases) {
        // Cases without content are never written, so "missing" stays absent, and the directory
        // and pipe keep their kind.
        if (c.content) {
            writeFile(folder / c.name, *c.content);
        }
        EXPECT_EQ(readFirmwarePackage(folder / c.name).status, c.status) << c.name;
        RecordingMessageSink messages;
        // The sentinel 42 lets the last check prove that a failed load wrote nothing into the
        // package.
        FirmwarePackage package;
        package.header.BlockSize = 42;
        EXPECT_FALSE(loadFirmwarePackage(folder / c.name, messages, package)) << c.name;
        EXPECT_EQ(messages.messages, std::vector<UserMessage>{c.message}) << c.name;
        EXPECT_EQ(package.header.BlockSize, 42) << "a failed load leaves the package alone";
    }
}

TEST(FirmwarePackage, LyingLengthsAreRefusedWithoutAllocatingAndOtherSlotsStillLoad) {
    TempFolder folder;
    // Slot 3 holds 1012 firmware bytes and slot 7 holds 1028; slot 3 comes first in the file.
    Bytes file = buildPackageBytes(samplePackage({3, 7}));
    // Slot 3 lies first in the file; a huge length there cannot fit, slot 7 is still whole.
    editHeader(file, [](PackageHeader& h) { h.Images[3].FirmwareLength = 0xFFFFFFFF; });
    writeFile(folder / "p", file);
    const PackageReadResult result = readFirmwarePackage(folder / "p");
    EXPECT_EQ(result.status, PackageStatus::ShortBlock);
    EXPECT_TRUE(result.slotComplete[7]);
    EXPECT_FALSE(result.slotComplete[3]);
    EXPECT_EQ(result.package.firmware[7], pattern(1028, 7));
    EXPECT_TRUE(result.package.firmware[3].empty());

    // Every slot claiming the maximum: nothing fits, nothing is allocated.
    editHeader(file, [](PackageHeader& h) {
        for (auto& image : h.Images) {
            image.FirmwareLength = 0xFFFFFFFF;
            image.VersionLength = 0xFFFFFFFF;
        }
    });
    writeFile(folder / "p", file);
    const PackageReadResult lying = readFirmwarePackage(folder / "p");
    EXPECT_EQ(lying.status, PackageStatus::ShortBlock);
    // Buffer sizes over all slots add to zero only if no lying length led to any allocation.
    std::size_t held = 0;
    for (int slot = 0; slot < IMAGE_SLOTS; ++slot) {
        held += lying.package.firmware[slot].size() + lying.package.version[slot].size();
    }
    EXPECT_EQ(held, 0u);
}

TEST(FirmwarePackage, EmptySlotsHoldNoBuffersWhateverTheirVersionLength) {
    TempFolder folder;
    // No slot is filled, so the file is only the header before the version length of slot 4 is
    // forged.
    Bytes file = buildPackageBytes(samplePackage({}));
    // An empty slot with a version length still moves the read position, as the format says.
    editHeader(file, [](PackageHeader& h) { h.Images[4].VersionLength = 100000; });
    writeFile(folder / "p", file);
    const PackageReadResult result = readFirmwarePackage(folder / "p");
    EXPECT_EQ(result.status, PackageStatus::Ok);
    EXPECT_TRUE(result.package.version[4].empty());
}

// A program file of `size` bytes whose ELF headers say it is all program: a 64-bit little-endian
// header, one section of file bytes after it, the section header table at the very end.
Bytes miniElf(std::size_t size) {
    // The first 64 bytes become the ELF header: the magic, class 2 (64-bit), data 1
    // (little-endian) and version 1, with the rest zero.
    Bytes elf = pattern(size, 41);
    std::fill(elf.begin(), elf.begin() + 64, 0);
    const Bytes ident = {0x7F, 'E', 'L', 'F', 2, 1, 1};
    std::copy(ident.begin(), ident.end(), elf.begin());
    // Writes `value` little-endian over `width` bytes at offset `at`.
    auto put = [&](std::size_t at, std::uint64_t value, int width) {
        for (int i = 0; i < width; ++i) {
            elf[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    };
    // The two 64-byte section headers fill the file's end. For a size of 6000 the table starts at
    // 5872, and section 1 covers 64 up to 5872, a size of 5808.
    const std::size_t table = size - 2 * 64;
    put(40, table, 8); // e_shoff
    put(58, 64, 2);    // e_shentsize
    put(60, 2, 2);     // e_shnum
    // Zeroing the table leaves section 0 as the null entry that ELF expects.
    std::fill(elf.begin() + table, elf.end(), 0);
    put(table + 64 + 4, 1, 4);           // section 1: program bits
    put(table + 64 + 24, 64, 8);         // at 64
    put(table + 64 + 32, table - 64, 8); // up to the table
    return elf;
}

// The CRC runs over the firmware and then the version block, so "12345" followed by "6789" gives
// the well-known CRC-32 check value of "123456789". It is stored little-endian in `Reserved`.
TEST(ImageCrc, IsTheZipCrcOfTheFirmwareThenTheVersionBlock) {
    const Bytes firmware = {'1', '2', '3', '4', '5'};
    const Bytes version = {'6', '7', '8', '9'};
    EXPECT_EQ(imageCrc(firmware, version), 0xCBF43926u);
    ImageEntry image;
    storeImageCrc(image, 0xCBF43926u);
    EXPECT_EQ(image.Reserved, (std::array<std::uint8_t, 4>{0x26, 0x39, 0xF4, 0xCB}));
    EXPECT_EQ(storedImageCrc(image), 0xCBF43926u);
}

// A mini ELF program sits in front of each package. Flipped bytes must be caught by the recorded
// CRC-32 and named by slot. Once all CRCs are zeroed, the same flip passes. A package missing its
// first 100 bytes is reported as Overlapping.
TEST(FirmwarePackage, DamagedImagesAndPackagesCutAtTheStartAreRefused) {
    TempFolder folder;
    const Bytes program = miniElf(6000);
    const Bytes built = buildPackageBytes(samplePackage({0, 4}));
    auto behindProgram = [&](Bytes package) {
        Bytes file = program;
        file.insert(file.end(), package.begin(), package.end());
        return file;
    };
    // XORs one package byte with 0x10. With `keepCrc` false, every slot's recorded CRC is set to
    // 0, meaning none recorded.
    auto flipped = [&](std::size_t at, bool keepCrc) {
        Bytes package = built;
        package[at] ^= 0x10;
        if (!keepCrc) {
            editHeader(package, [](PackageHeader& h) {
                for (auto& image : h.Images) {
                    storeImageCrc(image, 0);
                }
            });
        }
        return behindProgram(package);
    };
    // Slot 4's data begins after slot 0's 1000 firmware bytes and 120-byte version block. Slot 4's
    // firmware is 1016 bytes, so `slot4 + 1016 + 3` is the fourth byte of its version block.
    const std::size_t slot4 = 1000 + 120;
    struct Case {
        std::string name;
        Bytes file;
        PackageStatus status;
        std::string reason;
    };
    const Case cases[] = {
        {"intact", behindProgram(built), PackageStatus::Ok, ""},
        {"firmware byte flipped", flipped(10, true), PackageStatus::ChecksumMismatch,
         "slot 0 does not match its checksum"},
        {"version byte flipped", flipped(slot4 + 1016 + 3, true), PackageStatus::ChecksumMismatch,
         "slot 4 does not match its checksum"},
        {"flipped without a recorded checksum", flipped(10, false), PackageStatus::Ok, ""},
        {"cut at the start", behindProgram(Bytes(built.begin() + 100, built.end())),
         PackageStatus::Overlapping, "cut short at its start"},
    };
    for (const Case& c : cases) {
        writeFile(folder / "Reflasher", c.file);
        const PackageReadResult result = readFirmwarePackage(folder / "Reflasher");
        EXPECT_EQ(result.status, c.status) << c.name;
        // An empty expected reason is found in any text, so it only checks the status on intact
        // files.
        EXPECT_NE(packageFailureReason(result).find(c.reason), std::string::npos)
            << c.name << ": " << packageFailureReason(result);
        RecordingMessageSink messages;
        FirmwarePackage package;
        std::string reason;
        EXPECT_EQ(loadFirmwarePackage(folder / "Reflasher", messages, package, reason),
                  c.status == PackageStatus::Ok)
            << c.name;
        if (c.status != PackageStatus::Ok) {
            EXPECT_EQ(messages.messages, (std::vector<UserMessage>{{"Fail to read Program file!",
                                                                    "Error", MessageIcon::Error}}))
                << c.name;
            // The reason given back by this overload must be a single line.
            EXPECT_EQ(reason.find('\n'), std::string::npos) << c.name;
        }
    }
}

// Packages with a correct checksum whose slots still cannot be what they claim: a keyboard
// would be flashed with an image it cannot start, or report another version than the one it
// was offered, or get one of two images for its layout by their order alone.
TEST(FirmwarePackage, SlotsThatCannotBeTheImageTheyClaimAreRefused) {
    TempFolder folder;
    struct Case {
        std::string name;
        std::function<void(FirmwarePackage&)> edit;
        PackageStatus status;
        std::string reason;
    };
    // The base package fills slots 0, 2 and 4 with layouts 1, 3 and 5 and versions 1.2.0, 1.2.2
    // and 1.2.4. An empty slot may repeat a filled slot's layout. Firmware needs at least 8 bytes.
    // A 119-byte version block is one byte short of the 120 bytes the builder makes.
    const Case cases[] = {
        {"sound", [](FirmwarePackage&) {}, PackageStatus::Ok, ""},
        {"entry says 1.2.7, block 1.0.0",
         [](FirmwarePackage& p) {
             p.header.Images[2].VersionBuild = 7;
             p.version[2] = buildVersionBlock(u"V1.02", 1, 0, 0);
         },
         PackageStatus::VersionMismatch,
         "slot 2 says version 1.2.7 but its version block says 1.0.0"},
        {"builds differ", [](FirmwarePackage& p) { p.header.Images[4].VersionBuild = 5; },
         PackageStatus::VersionMismatch, "slot 4 says version 1.2.5 but its version block says "},
        {"two slots for one layout", [](FirmwarePackage& p) { p.header.Images[4].LayoutId = 3; },
         PackageStatus::DuplicateLayout, "slots 2 and 4 are both for layout 3"},
        {"an empty slot names a filled slot's layout",
         [](FirmwarePackage& p) { p.header.Images[5].LayoutId = 3; }, PackageStatus::Ok, ""},
        {"image of 4 bytes", [](FirmwarePackage& p) { p.firmware[2].resize(4); },
         PackageStatus::ImageTooSmall, "the image of slot 2 has 4 bytes (at least 8 needed)"},
        {"image of 8 bytes", [](FirmwarePackage& p) { p.firmware[2].resize(8); }, PackageStatus::Ok,
         ""},
        {"version block of 119 bytes", [](FirmwarePackage& p) { p.version[0].resize(119); },
         PackageStatus::ImageTooSmall, "the version block of slot 0 has 119 bytes"},
    };
    for (const Case& c : cases) {
        // The bytes are built after the edit, so checksums match, and only the consistency checks
        // can refuse the package.
        FirmwarePackage package = samplePackage({0, 2, 4});
        c.edit(package);
        writeFile(folder / "Reflasher", buildPackageBytes(package));
        const PackageReadResult result = readFirmwarePackage(folder / "Reflasher");
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_NE(packageFailureReason(result).find(c.reason), std::string::npos)
            << c.name << ": " << packageFailureReason(result);
        RecordingMessageSink messages;
        FirmwarePackage loaded;
        EXPECT_EQ(loadFirmwarePackage(folder / "Reflasher", messages, loaded),
                  c.status == PackageStatus::Ok)
            << c.name;
    }
}

TEST(FirmwarePackage, FilledSlotsWithoutAChecksumAreNamedAsUnverified) {
    struct Case {
        std::string name;
        std::vector<int> withoutCrc;
        std::string notice;
    };
    const Case cases[] = {
        {"all recorded", {}, ""},
        {"one", {2}, "the image of slot 2 carries no checksum and could not be verified"},
        {"all",
         {0, 2, 4},
         "the images of slots 0, 2, 4 carry no checksum and could not be verified"},
        {"an empty slot", {5}, ""},
    };
    for (const Case& c : cases) {
        FirmwarePackage package = samplePackage({0, 2, 4});
        // `samplePackage` leaves header lengths at their defaults, so each filled slot's length is
        // set from its buffer before its CRC is recorded.
        for (int slot : {0, 2, 4}) {
            ImageEntry& image = package.header.Images[slot];
            image.FirmwareLength = static_cast<std::uint32_t>(package.firmware[slot].size());
            storeImageCrc(image, imageCrc(package.firmware[slot], package.version[slot]));
        }
        // A stored CRC of 0 counts as no checksum recorded.
        for (int slot : c.withoutCrc) {
            storeImageCrc(package.header.Images[slot], 0);
        }
        // Several unchecked slots are named in one sentence in slot order. An empty slot without a
        // CRC adds nothing.
        EXPECT_EQ(unverifiedImagesNotice(package), c.notice) << c.name;
    }
}

} // namespace
} // namespace lumetta
