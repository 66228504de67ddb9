/*
 * Turns a text manifest of `[section]` headers and `key = value` lines into a Manifest, and a
 * Manifest plus a folder of firmware files into a FirmwarePackage. parseManifest runs a fresh
 * Parser over the text one line at a time. Section headers switch between the package header keys
 * and one image slot, and each key line is checked for duplicates before a per-key setter takes
 * it. The first failure stops parsing and becomes the error, prefixed with its line number, and
 * after the last line checkComplete looks for required keys and clashing layouts.
 * packageFromManifest then copies the header fields, reads and pads each present slot's firmware
 * file, and builds its version block.
 */
#include "Manifest.h"

#include "platform/os/DurableFile.h"
#include "platform/os/Utf16.h"
#include "updater/package/VersionBlock.h"

#include <charconv>
#include <functional>
#include <map>
#include <set>

namespace lumetta::fwpack {

namespace {

// Strips spaces, tabs and carriage returns from both ends, so CRLF files parse like LF ones and an
// all-blank line becomes empty, which parseLine skips.
std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    // find_last_not_of cannot return npos here, because the first search already found a non-blank
    // character.
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Decimal, or hexadecimal after "0x"; no sign, nothing after the digits, at most maximum.
std::optional<std::uint32_t> parseNumber(std::string_view text, std::uint32_t maximum) {
    // The hex prefix is only taken when digits follow it: "0x" alone stays decimal, from_chars
    // reads the 0 and stops at the x, and the leftover character makes the parse fail; from_chars
    // also rejects a leading sign, so "-1" fails. Example: "0x1F" with maximum 0xFF gives 31, and
    // "300" with the same maximum gives nullopt.
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Text beyond 32 bits, such as "4294967296", makes from_chars report result_out_of_range, so
    // it fails here instead of wrapping.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        value > maximum) {
        return std::nullopt;
    }
    return value;
}

// Single-use: it holds the manifest being built, the first error, the current section and the
// "section/key" strings already seen, so each text needs its own Parser.
class Parser {
public:
    // Lines are cut out as views without copying, and the loop ends as soon as an error is
    // recorded, so no line after a failing one is looked at.
    ManifestResult run(std::string_view text) {
        std::size_t lineNumber = 0;
        std::size_t start = 0;
        while (start <= text.size() && error_.empty()) {
            // With no newline left, end becomes the text size, so a last line without a newline is
            // still parsed; start then passes the size and the loop stops. A trailing newline
            // yields one last empty line, which is skipped.
            const auto end = std::min(text.find('\n', start), text.size());
            ++lineNumber;
            line_ = lineNumber;
            parseLine(trim(text.substr(start, end - start)));
            start = end + 1;
        }
        // Completeness is only judged when every line parsed; checkComplete clears line_, so its
        // messages carry no line prefix.
        if (error_.empty()) {
            checkComplete();
        }
        if (!error_.empty()) {
            return {std::nullopt, error_};
        }
        return {manifest_, {}};
    }

private:
    void fail(const std::string& message) {
        if (error_.empty()) {
            error_ = line_ > 0 ? "line " + std::to_string(line_) + ": " + message : message;
        }
    }

    void parseLine(std::string_view line) {
        // Comment markers count only at the start of a trimmed line; in "major = 5 # note" the
        // value is "5 # note", which then fails as a number.
        if (line.empty() || line[0] == '#' || line[0] == ';') {
            return;
        }
        if (line[0] == '[') {
            parseSection(line);
            return;
        }
        // Only the first '=' splits, so a value may itself contain '='.
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            fail("expected 'key = value' or '[section]'");
            return;
        }
        const std::string key(trim(line.substr(0, equals)));
        const std::string_view value = trim(line.substr(equals + 1));
        if (section_.empty()) {
            fail("'" + key + "' stands before any section");
        } else if (!seen_.insert(section_ + "/" + key).second) {
            fail("'" + key + "' given twice in [" + section_ + "]");
        } else if (slot_ >= 0) {
            slotKey(key, value);
        } else {
            packageKey(key, value);
        }
    }

    void parseSection(std::string_view line) {
        // The last character must be ']': "[" on its own or "[slot 1" fails here, and "[]" later
        // fails as an unknown empty section.
        if (line.back() != ']') {
            fail("section header without ']'");
            return;
        }
        std::string name(trim(line.substr(1, line.size() - 2)));
        if (name == "package") {
            slot_ = -1;
        } else if (name.rfind("slot", 0) == 0) {
            const std::string_view number = trim(std::string_view(name).substr(4));
            const auto slot = parseNumber(number, 1000000);
            if (!slot || *slot >= IMAGE_SLOTS) {
                fail("slot " + std::string(number) + " is outside 0-8");
                return;
            }
            slot_ = static_cast<int>(*slot);
            name = "slot " + std::to_string(slot_); // one spelling, so duplicates are found
        } else {
            fail("unknown section [" + name + "]");
            return;
        }
        // A repeated header fails even when spelled differently, because slot names were just
        // rewritten to one form.
        if (!sections_.insert(name).second) {
            fail("section [" + name + "] given twice");
        }
        section_ = name;
        // A slot counts as present as soon as its header appears, even with no keys, so
        // checkComplete then demands its required keys.
        if (slot_ >= 0) {
            manifest_.slots[slot_].present = true;
        }
    }

    template <typename T>
    void number(std::string_view key, std::string_view value, T& field, std::uint32_t maximum) {
        // The value is checked against maximum before the cast, so the cast only ever receives
        // values within that bound.
        const auto parsed = parseNumber(value, maximum);
        if (!parsed) {
            fail(std::string(key) + " must be a number from 0 to " + std::to_string(maximum) +
                 ", not '" + std::string(value) + "'");
            return;
        }
        field = static_cast<T>(*parsed);
    }

    void text(std::string_view key, std::string_view value, std::u16string& field,
              std::size_t maxUnits) {
        // The length is counted in UTF-16 code units after conversion, so a character outside the
        // Basic Multilingual Plane uses two of the allowed units.
        field = os::utf8ToUtf16(value);
        if (field.size() > maxUnits) {
            fail(std::string(key) + " is longer than " + std::to_string(maxUnits) + " characters");
        }
    }

    void packageKey(const std::string& key, std::string_view value) {
        // The table is rebuilt on every call; the lambdas capture key, value and the fields by
        // reference, which holds because dispatch runs the chosen one before this function
        // returns.
        const std::map<std::string, std::function<void()>> keys = {
            {"model_id", [&] { modelId(value); }},
            {"sub_device_scan", [&] { number(key, value, manifest_.subDeviceScan, 0xFF); }},
            {"sub_device_index", [&] { number(key, value, manifest_.subDeviceIndex, 0xFF); }},
            {"boot_vendor_id", [&] { number(key, value, manifest_.bootVendorId, 0xFFFF); }},
            {"boot_product_id", [&] { number(key, value, manifest_.bootProductId, 0xFFFF); }},
            {"app_vendor_id", [&] { number(key, value, manifest_.appVendorId, 0xFFFF); }},
            {"app_product_id", [&] { number(key, value, manifest_.appProductId, 0xFFFF); }},
            {"block_size", [&] { blockSize(value); }},
            {"title", [&] { text(key, value, manifest_.title, HEADER_TEXT_UNITS - 1); }},
            {"text1", [&] { text(key, value, manifest_.text1, HEADER_TEXT_UNITS - 1); }},
            {"text2", [&] { text(key, value, manifest_.text2, HEADER_TEXT_UNITS - 1); }},
            {"version_text",
             [&] { text(key, value, manifest_.versionText, HEADER_TEXT_UNITS - 1); }},
        };
        dispatch(keys, key);
    }

    void slotKey(const std::string& key, std::string_view value) {
        // slot_ is at least 0 here, since parseLine only calls slotKey inside a slot section.
        SlotManifest& slot = manifest_.slots[slot_];
        const std::map<std::string, std::function<void()>> keys = {
            {"firmware", [&] { slot.firmware = std::string(value); }},
            {"name", [&] { text(key, value, slot.name, IMAGE_NAME_UNITS - 1); }},
            {"layout_id", [&] { number(key, value, slot.layoutId, 0xFFFF); }},
            {"major", [&] { number(key, value, slot.major, 0xFF); }},
            {"minor", [&] { number(key, value, slot.minor, 0xFF); }},
            {"build", [&] { number(key, value, slot.build, 0xFFFFFFFF); }},
        };
        dispatch(keys, key);
    }

    void dispatch(const std::map<std::string, std::function<void()>>& keys,
                  const std::string& key) {
        const auto found = keys.find(key);
        if (found == keys.end()) {
            fail("unknown key '" + key + "' in [" + section_ + "]");
            return;
        }
        found->second();
    }

    void modelId(std::string_view value) {
        // Length is counted in UTF-8 bytes of the value, not in characters.
        if (value.empty() || value.size() > MODEL_ID_SIZE) {
            fail("model_id must be 1 to 16 bytes, '" + std::string(value) + "' has " +
                 std::to_string(value.size()));
            return;
        }
        // Zero-filling first pads shorter IDs: "AB" becomes 'A', 'B' and then zero bytes to the
        // end of the array.
        manifest_.modelId.fill(0);
        std::copy(value.begin(), value.end(), manifest_.modelId.begin());
    }

    void blockSize(std::string_view value) {
        // Parsed with the widest bound so the range test below decides; zero needs its own check
        // because parseNumber accepts it.
        const auto parsed = parseNumber(value, 0xFFFFFFFF);
        if (!parsed || *parsed == 0 || *parsed > MAX_BLOCK_SIZE) {
            fail("block_size must be 1 to 60, not '" + std::string(value) + "'");
            return;
        }
        manifest_.blockSize = static_cast<std::uint8_t>(*parsed);
    }

    void checkComplete() {
        // Cleared so that these messages, which belong to no single line, get no "line N:" prefix.
        line_ = 0;
        // Required package keys; sub_device_scan, sub_device_index and the four texts may be left
        // out and keep the values a default Manifest has.
        for (const char* key : {"model_id", "boot_vendor_id", "boot_product_id", "app_vendor_id",
                                "app_product_id", "block_size"}) {
            if (!seen_.count(std::string("package/") + key)) {
                fail(std::string("[package] lacks ") + key);
                return;
            }
        }
        bool any = false;
        for (int slot = 0; slot < IMAGE_SLOTS; ++slot) {
            if (!manifest_.slots[slot].present) {
                continue;
            }
            any = true;
            const std::string section = "slot " + std::to_string(slot);
            // Required slot keys; name may be left out.
            for (const char* key : {"firmware", "layout_id", "major", "minor", "build"}) {
                if (!seen_.count(section + "/" + key)) {
                    fail("[" + section + "] lacks " + key);
                    return;
                }
            }
        }
        // A manifest with only [package] is refused.
        if (!any) {
            fail("the manifest has no [slot N] section");
            return;
        }
        // The updater refuses a package with two images for one layout.
        for (int slot = 0; slot < IMAGE_SLOTS; ++slot) {
            // Each pair is checked once, earlier slot first, so the reported pair is the one whose
            // later slot is lowest: with slots 0 and 3 sharing one layout and slots 1 and 2
            // sharing another, slots 1 and 2 are named.
            for (int earlier = 0; earlier < slot; ++earlier) {
                const SlotManifest& a = manifest_.slots[earlier];
                const SlotManifest& b = manifest_.slots[slot];
                if (a.present && b.present && a.layoutId == b.layoutId) {
                    fail("[slot " + std::to_string(earlier) + "] and [slot " +
                         std::to_string(slot) + "] have the same layout_id " +
                         std::to_string(b.layoutId));
                    return;
                }
            }
        }
    }

    Manifest manifest_;
    // Empty while nothing has failed; run's loop and fail both test it.
    std::string error_;
    // Canonical name such as "package" or "slot 3"; empty until the first header, which makes key
    // lines before it fail.
    std::string section_;
    int slot_ = -1;
    std::size_t line_ = 0;
    // "section/key" strings used both to refuse duplicate keys and to check required keys at the
    // end.
    std::set<std::string> seen_;
    // Canonical section names, used to refuse a section given twice.
    std::set<std::string> sections_;
};

} // namespace

// A new Parser per call, so nothing carries over from one manifest to the next.
ManifestResult parseManifest(std::string_view text) {
    return Parser().run(text);
}

// Stops at the first slot whose file fails and returns only that message; absent slots leave their
// firmware, version block and image entry as a default package has them.
PackageResult packageFromManifest(const Manifest& manifest, const std::filesystem::path& folder) {
    FirmwarePackage package;
    PackageHeader& h = package.header;
    h.ModelId = manifest.modelId;
    h.SubDeviceScan = manifest.subDeviceScan;
    h.SubDeviceIndex = manifest.subDeviceIndex;
    h.BootVendorId = manifest.bootVendorId;
    h.BootProductId = manifest.bootProductId;
    h.AppVendorId = manifest.appVendorId;
    h.AppProductId = manifest.appProductId;
    h.BlockSize = manifest.blockSize;
    setFieldText(h.Title, manifest.title);
    setFieldText(h.Text1, manifest.text1);
    setFieldText(h.Text2, manifest.text2);
    setFieldText(h.VersionText, manifest.versionText);
    for (int slot = 0; slot < IMAGE_SLOTS; ++slot) {
        const SlotManifest& in = manifest.slots[slot];
        if (!in.present) {
            continue;
        }
        // std::filesystem's operator/ replaces the folder entirely when the firmware path is
        // absolute, and joins it when relative.
        const std::filesystem::path path = folder / in.firmware;
        const os::FileContent content = os::readFileLimited(path, MAX_FIRMWARE_BYTES);
        const std::string where = "slot " + std::to_string(slot) + ": firmware " + path.string();
        switch (content.status) {
        case os::FileContent::Status::Ok:
            break;
        case os::FileContent::Status::Missing:
            return {std::nullopt, where + " does not exist"};
        case os::FileContent::Status::TooLarge:
            return {std::nullopt,
                    where + " is larger than " + std::to_string(MAX_FIRMWARE_BYTES) + " bytes"};
        case os::FileContent::Status::Failed:
            // The system error text is appended only when the error code is set.
            return {std::nullopt, where + " cannot be read" +
                                      (content.error ? ": " + content.error.message() : "")};
        }
        // An empty file is caught apart from a short one, so its message says so plainly.
        if (content.bytes.empty()) {
            return {std::nullopt, where + " is empty"};
        }
        if (content.bytes.size() < MIN_FIRMWARE_BYTES) {
            return {std::nullopt, where + " has " + std::to_string(content.bytes.size()) +
                                      " bytes, too few for an image (at least " +
                                      std::to_string(MIN_FIRMWARE_BYTES) + ")"};
        }
        // After this copy the size is rounded up to a multiple of four: 1021 bytes become 1024
        // with three zero bytes added, while 1024 stays 1024.
        std::vector<std::uint8_t> firmware = content.bytes;
        // The flash checksum adds whole words; zero bytes complete the last one on both sides.
        firmware.resize((firmware.size() + 3) / 4 * 4, 0);
        package.firmware[slot] = std::move(firmware);
        package.version[slot] =
            buildVersionBlock(manifest.versionText, in.major, in.minor, in.build);
        // The header's image entry sits at the same index as the manifest slot, so the slot number
        // fixes the image's position.
        ImageEntry& image = h.Images[slot];
        setFieldText(image.Name, in.name);
        image.LayoutId = in.layoutId;
        image.VersionMajor = in.major;
        image.VersionMinor = in.minor;
        image.VersionBuild = in.build;
    }
    return {std::move(package), {}};
}

} // namespace lumetta::fwpack
