/*
 * Implements the fwpack command. It either shows the firmware package at the end of a file, or
 * builds a package from a manifest and writes it alone or behind a copy of a program. `runFwpack`
 * parses the arguments into `Options`, then calls `inspect` or `build`. Usage errors give exit
 * code 2, and other failures give 1. `inspect` prints the header and every slot as
 * `readFirmwarePackage` found them, then fails on any status other than Ok. `build` reads and
 * checks the manifest and gets the program part from `programBytes`. It appends the package,
 * writes the output durably, and copies the program's permission bits onto a new output.
 */
#include "FwpackCommand.h"

#include "Manifest.h"

#include "platform/os/DurableFile.h"
#include "platform/os/Utf16.h"
#include "updater/package/ImageChecksum.h"
#include "updater/package/ImageCrc.h"
#include "updater/package/PackageBuilder.h"
#include "updater/package/VersionBlock.h"

#include <sys/stat.h>

#include <cstdio>
#include <iomanip>
#include <sstream>

namespace lumetta::fwpack {

namespace fs = std::filesystem;

namespace {

// `EXIT_USAGE` is returned only for argument problems; `EXIT_FAILED` is returned for anything that
// goes wrong while inspecting or building.
constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

// A program with its package can be large; the program part is read whole to copy it.
constexpr std::size_t MAX_PROGRAM_BYTES = 512u * 1024 * 1024;

// A non-empty `inspect` selects inspect mode. Otherwise `manifest` and `output` are required, and
// `program` is optional.
struct Options {
    bool help = false;
    std::string inspect;
    std::string program;
    std::string output;
    std::string manifest;
    bool replace = false;
};

// For example, `hex(0x04D9, 4)` gives "0x04D9" and `hex(0xCBF43926, 8)` gives "0xCBF43926".
std::string hex(std::uint32_t value, int width) {
    std::ostringstream text;
    text << "0x" << std::uppercase << std::hex << std::setw(width) << std::setfill('0') << value;
    return text.str();
}

// A printable form of the model id: the text when all of it is plain ASCII, and the bytes.
std::string modelIdText(const std::array<std::uint8_t, MODEL_ID_SIZE>& id) {
    // Zero bytes are left out of the text but kept in the hex list. One nonzero byte outside 0x20
    // to 0x7E drops the quoted text, leaving only the bytes.
    std::string text;
    std::ostringstream bytes;
    bool printable = true;
    for (std::size_t i = 0; i < id.size(); ++i) {
        bytes << (i ? " " : "") << std::uppercase << std::hex << std::setw(2) << std::setfill('0')
              << int(id[i]);
        if (id[i] != 0) {
            printable = printable && id[i] >= 0x20 && id[i] < 0x7F;
            text.push_back(static_cast<char>(id[i]));
        }
    }
    return (printable ? "\"" + text + "\" " : std::string()) + "(" + bytes.str() + ")";
}

// The field's text is converted from UTF-16 to UTF-8 for the output streams.
std::string quoted(std::span<const char16_t> field) {
    return "\"" + os::utf16ToUtf8(fieldText(field)) + "\"";
}

// Fills `options` and returns the first problem found, or nullopt when the arguments can be used.
// `value` takes the next argument as the option's file name and advances `i` past it; it fails
// when the option is last.
std::optional<std::string> parseOptions(const std::vector<std::string>& arguments,
                                        Options& options) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto value = [&](std::string& into) -> std::optional<std::string> {
            if (i + 1 >= arguments.size()) {
                return argument + " needs a file name";
            }
            into = arguments[++i];
            return std::nullopt;
        };
        std::optional<std::string> problem;
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--inspect" || (i == 0 && argument == "inspect")) {
            // The bare word reads as a file name otherwise, and "no --output" would be all the
            // user hears.
            problem = value(options.inspect);
        } else if (argument == "--program") {
            problem = value(options.program);
        } else if (argument == "--output" || argument == "-o") {
            problem = value(options.output);
        } else if (argument == "--replace") {
            options.replace = true;
        } else if (!argument.empty() && argument[0] == '-') {
            problem = "unknown option " + argument;
        } else if (options.manifest.empty()) {
            // The first bare argument is the manifest, and any second one is an error.
            options.manifest = argument;
        } else {
            problem = "more than one manifest given";
        }
        if (problem) {
            return problem;
        }
    }
    // With --help, no further checks apply; unknown options and missing names were already refused
    // above.
    if (options.help) {
        return std::nullopt;
    }
    // Inspect mode reads a single file, so a manifest, --output or --program alongside it is
    // refused.
    if (!options.inspect.empty()) {
        if (!options.manifest.empty() || !options.output.empty() || !options.program.empty()) {
            return std::string("--inspect takes only the file to inspect");
        }
        return std::nullopt;
    }
    if (options.manifest.empty()) {
        return std::string("no manifest given");
    }
    if (options.output.empty()) {
        return std::string("no --output file given");
    }
    if (options.replace && options.program.empty()) {
        return std::string("--replace needs --program");
    }
    return std::nullopt;
}

// An empty slot, with firmware length 0, gets one line, plus its version length if that is
// nonzero. A filled slot lists its header entry, then the checksum of its firmware, the state of
// its CRC-32 and a line for its version block.
void describeSlot(const PackageReadResult& result, int slot, std::ostream& out) {
    const ImageEntry& image = result.package.header.Images[slot];
    out << "slot " << slot << ": ";
    if (image.FirmwareLength == 0) {
        out << "empty";
        if (image.VersionLength != 0) {
            out << " (version length " << image.VersionLength << ")";
        }
        out << "\n";
        return;
    }
    out << quoted(image.Name) << ", layout id " << image.LayoutId << ", version "
        << int(image.VersionMajor) << "." << int(image.VersionMinor) << "." << image.VersionBuild
        << ", firmware " << image.FirmwareLength << " bytes, version block " << image.VersionLength
        << " bytes";
    // An incomplete slot has no bytes to check, so nothing more is printed for it.
    if (!result.slotComplete[slot]) {
        out << ", DAMAGED: does not fit in the file\n";
        return;
    }
    out << ", checksum " << hex(imageChecksum(result.package.firmware[slot]), 8);
    const std::uint32_t recorded = storedImageCrc(image);
    // A recorded CRC of 0 means none was stored, so there is nothing to compare.
    if (recorded == 0) {
        out << ", crc-32 not recorded\n";
    } else if (result.slotChecksumMismatch[slot]) {
        out << ", crc-32 " << hex(recorded, 8) << " DAMAGED: the blocks give "
            << hex(imageCrc(result.package.firmware[slot], result.package.version[slot]), 8)
            << "\n";
    } else {
        out << ", crc-32 " << hex(recorded, 8) << " matches\n";
    }
    const VersionBlockInfo block = parseVersionBlock(result.package.version[slot]);
    out << "        version block: ";
    if (block.erased) {
        out << "erased";
    } else {
        out << "text \"" << os::utf16ToUtf8(block.text) << "\"";
    }
    if (block.hasVersion) {
        out << ", version " << int(block.major) << "." << int(block.minor) << "." << block.build;
    }
    out << "\n";
}

// Only a file that cannot be opened, or that has no readable header or marker, stops before
// printing. Every other status prints the header and all slots, then reports the failure reason
// with exit code 1.
int inspect(const std::string& file, std::ostream& out, std::ostream& err) {
    const PackageReadResult result = readFirmwarePackage(fs::path(file));
    switch (result.status) {
    case PackageStatus::CannotOpen:
        err << "fwpack: " << file << ": cannot be opened\n";
        return EXIT_FAILED;
    case PackageStatus::CannotReadHeader:
    case PackageStatus::NoMarker:
        err << "fwpack: " << file << ": no firmware package at the end of the file\n";
        return EXIT_FAILED;
    case PackageStatus::Ok:
    case PackageStatus::ShortBlock:
    case PackageStatus::Overlapping:
    case PackageStatus::ChecksumMismatch:
    case PackageStatus::ImageTooSmall:
    case PackageStatus::VersionMismatch:
    case PackageStatus::DuplicateLayout:
        break;
    }
    const PackageHeader& h = result.package.header;
    std::error_code ignored;
    const auto size = fs::file_size(file, ignored);
    // A ShortBlock result gives no start offset to report. Otherwise the package runs from
    // `packageStart` to the end, so a 5000-byte program leaves `size - 5000` bytes of package.
    if (result.status != PackageStatus::ShortBlock) {
        out << "package: " << size - result.packageStart << " bytes from offset "
            << result.packageStart << " of " << size << "\n";
    } else {
        out << "package: header found in a file of " << size << " bytes\n";
    }
    out << "model id: " << modelIdText(h.ModelId) << "\n"
        << "sub-device scan: " << int(h.SubDeviceScan) << ", index " << int(h.SubDeviceIndex)
        << "\n"
        << "bootloader ids: " << hex(h.BootVendorId, 4) << " " << hex(h.BootProductId, 4) << "\n"
        << "application ids: " << hex(h.AppVendorId, 4) << " " << hex(h.AppProductId, 4) << "\n"
        << "block size: " << int(h.BlockSize) << "\n"
        << "title: " << quoted(h.Title) << "\n"
        << "text 1: " << quoted(h.Text1) << "\n"
        << "text 2: " << quoted(h.Text2) << "\n"
        << "version text: " << quoted(h.VersionText) << "\n";
    for (int slot = 0; slot < IMAGE_SLOTS; ++slot) {
        describeSlot(result, slot, out);
    }
    if (result.status != PackageStatus::Ok) {
        err << "fwpack: " << file << ": " << packageFailureReason(result) << "\n";
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

// The program part of --program: the whole file, or without its old package with --replace.
std::optional<std::vector<std::uint8_t>> programBytes(const Options& options, std::ostream& err) {
    // The program is read whole, up to `MAX_PROGRAM_BYTES`, and then checked for a package at its
    // end. A damaged package is refused even with --replace. A package with sound bounds needs
    // --replace, and the program is then cut at `packageStart`. With any other status, the whole
    // file is kept as program.
    os::FileContent content = os::readFileLimited(options.program, MAX_PROGRAM_BYTES);
    if (content.status != os::FileContent::Status::Ok) {
        err << "fwpack: " << options.program
            << (content.status == os::FileContent::Status::Missing ? ": does not exist\n"
                                                                   : ": cannot be read\n");
        return std::nullopt;
    }
    const PackageReadResult existing = readFirmwarePackage(fs::path(options.program));
    if (existing.status == PackageStatus::ShortBlock ||
        existing.status == PackageStatus::Overlapping ||
        existing.status == PackageStatus::ChecksumMismatch) {
        err << "fwpack: " << options.program << ": ends in a damaged firmware package\n";
        return std::nullopt;
    }
    // A package whose slots disagree with themselves still has sound bounds: it can be swapped.
    if (existing.status == PackageStatus::Ok || existing.status == PackageStatus::ImageTooSmall ||
        existing.status == PackageStatus::VersionMismatch ||
        existing.status == PackageStatus::DuplicateLayout) {
        if (!options.replace) {
            err << "fwpack: " << options.program
                << ": already carries a firmware package (add --replace to swap it)\n";
            return std::nullopt;
        }
        // Truncating at the old package's start, for example at 5000, leaves only the program in
        // front of it.
        content.bytes.resize(existing.packageStart);
    }
    return std::move(content.bytes);
}

int build(const Options& options, std::ostream& out, std::ostream& err) {
    // Manifests are limited to 1 MiB, and the bytes are viewed as text for the parser.
    const os::FileContent text = os::readFileLimited(options.manifest, 1024 * 1024);
    if (text.status != os::FileContent::Status::Ok) {
        err << "fwpack: " << options.manifest
            << (text.status == os::FileContent::Status::Missing ? ": does not exist\n"
                                                                : ": cannot be read\n");
        return EXIT_FAILED;
    }
    const ManifestResult manifest = parseManifest(
        std::string_view(reinterpret_cast<const char*>(text.bytes.data()), text.bytes.size()));
    if (!manifest.manifest) {
        err << "fwpack: " << options.manifest << ": " << manifest.error << "\n";
        return EXIT_FAILED;
    }
    const PackageResult package =
        packageFromManifest(*manifest.manifest, fs::path(options.manifest).parent_path());
    if (!package.package) {
        err << "fwpack: " << options.manifest << ": " << package.error << "\n";
        return EXIT_FAILED;
    }
    std::vector<std::uint8_t> bytes;
    if (!options.program.empty()) {
        auto program = programBytes(options, err);
        if (!program) {
            return EXIT_FAILED;
        }
        bytes = std::move(*program);
    }
    // The program size is taken before the package is appended, for the summary line.
    const std::size_t programSize = bytes.size();
    const std::vector<std::uint8_t> stored = buildPackageBytes(*package.package);
    bytes.insert(bytes.end(), stored.begin(), stored.end());
    std::error_code missing;
    // Existence is checked before writing, since afterwards the output always exists. Only an
    // output that is new gets the program's mode.
    const bool existed = fs::exists(options.output, missing);
    if (const auto error = os::replaceFileDurably(options.output, bytes)) {
        err << "fwpack: " << options.output << ": cannot be written: " << error.message() << "\n";
        return EXIT_FAILED;
    }
    // A program with its package must stay runnable.
    struct stat info {};
    if (!existed && !options.program.empty() && ::stat(options.program.c_str(), &info) == 0) {
        ::chmod(options.output.c_str(), info.st_mode & 07777);
    }
    out << "fwpack: wrote " << options.output << " (" << stored.size() << " bytes of package";
    if (!options.program.empty()) {
        out << " after " << programSize << " bytes of program";
    }
    out << ")\n";
    return EXIT_OK;
}

} // namespace

std::string usageText() {
    return "usage: fwpack [--program PROGRAM [--replace]] --output FILE MANIFEST\n"
           "       fwpack --inspect FILE    (or: fwpack inspect FILE)\n"
           "Builds a firmware package from MANIFEST and writes it alone, or appended to a copy\n"
           "of PROGRAM, to FILE; --replace swaps a package PROGRAM already carries.\n"
           "--inspect shows the package at the end of FILE and checks every slot's CRC-32.\n";
}

// Argument problems are reported with a pointer to --help and exit code 2. With --help, the usage
// is printed and the command succeeds before any file is touched.
int runFwpack(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    Options options;
    if (const auto problem = parseOptions(arguments, options)) {
        err << "fwpack: " << *problem << " (fwpack --help shows the usage)\n";
        return EXIT_USAGE;
    }
    if (options.help) {
        out << usageText();
        return EXIT_OK;
    }
    if (!options.inspect.empty()) {
        return inspect(options.inspect, out, err);
    }
    return build(options, out, err);
}

} // namespace lumetta::fwpack
