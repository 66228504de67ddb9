/*
 * Checks profile files in two strengths. checkProfileFile reads a file with a size limit, decodes
 * it and lets checkDocument test the values in a fixed order, returning only the first problem
 * found. profileValuesReadable is the lenient test that only asks whether the values present can
 * be decoded. Both use readStruct for the hexadecimal struct values, and every problem names its
 * key as "[SECTION] KEY" or the file as a whole.
 */
#include "profiles/ProfileFileCheck.h"

#include "lighting/model/ProfileRecord.h"
#include "platform/os/HexDigit.h"
#include "platform/os/RegularFile.h"
#include "platform/os/Utf16.h"
#include "profiles/IniDocument.h"
#include "profiles/IniFile.h"
#include "profiles/StructValue.h"

#include <charconv>
#include <memory>
#include <string_view>
#include <type_traits>

namespace lumetta {

namespace {

namespace fs = std::filesystem;

using Problem = std::optional<ProfileFileProblem>;

// For example "[EFFECT] BASE_LAYER".
std::string keyName(std::u16string_view section, std::u16string_view key) {
    return "[" + os::utf16ToUtf8(section) + "] " + os::utf16ToUtf8(key);
}

Problem problemAt(std::u16string_view section, std::u16string_view key, std::string what) {
    return ProfileFileProblem{keyName(section, key), std::move(what)};
}

// A struct value of exactly size bytes with its checksum, decoded into block.
Problem readStruct(const IniDocument& document, std::u16string_view section,
                   std::u16string_view key, std::span<std::uint8_t> block) {
    // Presence, length, digits and checksum are tested in that order, so the message names the
    // first fault. The length comes from the block: a block of 4 bytes needs 2 * (4 + 1) = 10
    // digits, two per byte and two for the checksum.
    const auto value = document.find(section, key);
    if (!value) {
        return problemAt(section, key, "missing");
    }
    const std::size_t expected = 2 * (block.size() + 1);
    if (value->size() != expected) {
        return problemAt(section, key,
                         std::to_string(value->size()) + " hexadecimal digits where " +
                             std::to_string(expected) + " belong (" + std::to_string(block.size()) +
                             " bytes and a checksum)");
    }
    for (std::size_t i = 0; i < value->size(); ++i) {
        // Positions are counted from 1 in the message.
        if (os::hexDigitValue((*value)[i]) < 0) {
            return problemAt(section, key,
                             "character " + std::to_string(i + 1) + " is not a hexadecimal digit");
        }
    }
    if (!decodeStructValue(*value, block)) {
        return problemAt(section, key, "wrong checksum");
    }
    return std::nullopt;
}

bool knownOrEmpty(EffectCode code) {
    // 0 and 255 mark an empty slot of an effect list.
    return code == EffectCode::NONE || toInt(code) == 0xFF || isKnownEffect(code);
}

// Slots are reported from 1, and only the first bad slot is named.
Problem checkEffectList(const LayerRecord& layer, std::u16string_view key) {
    for (int slot = 0; slot < EFFECT_LIST_SLOTS; ++slot) {
        const EffectCode code = layer.effectList[slot];
        if (!knownOrEmpty(code)) {
            return problemAt(u"EFFECT", key,
                             "unknown effect code " + std::to_string(toInt(code)) + " in slot " +
                                 std::to_string(slot + 1) + " of its effect list");
        }
    }
    return std::nullopt;
}

// Name, effect code, both layers and the system status are tested in that order; the first failure
// is returned.
Problem checkDocument(const IniDocument& document) {
    const auto name = document.find(u"NAME", u"PROFILE_NAME");
    if (!name) {
        return problemAt(u"NAME", u"PROFILE_NAME", "missing");
    }
    // One unit of the name field stays for the terminator; the size is counted in UTF-16 units,
    // not characters.
    if (name->size() > PROFILE_NAME_UNITS - 1) {
        return problemAt(u"NAME", u"PROFILE_NAME",
                         "the name has " + std::to_string(name->size()) +
                             " characters; a profile name holds at most " +
                             std::to_string(PROFILE_NAME_UNITS - 1));
    }
    const auto effect = document.find(u"EFFECT", u"SELECT_EFFECT");
    if (!effect) {
        return problemAt(u"EFFECT", u"SELECT_EFFECT", "missing");
    }
    const std::string text = os::utf16ToUtf8(*effect);
    std::int32_t code = 0;
    // The whole text must be a number: "12a", an empty value and a number beyond the range of
    // int32 all fail. Blanks at the ends were already removed by find.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return problemAt(u"EFFECT", u"SELECT_EFFECT", "'" + text + "' is not a decimal number");
    }
    if (!isKnownEffect(static_cast<EffectCode>(code))) {
        return problemAt(u"EFFECT", u"SELECT_EFFECT", "unknown effect code " + text);
    }
    // Aligned copies: the decoded bytes are looked at as records.
    static_assert(std::is_trivially_copyable_v<LayerRecord>);
    // The record comes from make_unique so its storage has the alignment of LayerRecord. The one
    // record is reused: each readStruct overwrites it before its effect list is checked.
    auto layer = std::make_unique<LayerRecord>();
    for (const std::u16string_view key : {u"BASE_LAYER", u"MULTILAYER"}) {
        std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(layer.get()),
                                      sizeof(LayerRecord));
        if (Problem problem = readStruct(document, u"EFFECT", key, bytes)) {
            return problem;
        }
        if (Problem problem = checkEffectList(*layer, key)) {
            return problem;
        }
    }
    // The status bytes are decoded only for their length and checksum; their content is not
    // judged.
    SystemStatusRecord status{};
    return readStruct(document, u"EFFECT", u"SYSTEM_STATUS",
                      std::span(reinterpret_cast<std::uint8_t*>(&status), sizeof status));
}

} // namespace

// Each value is tested only when present. The effect code must parse as a number, but an unknown
// code passes; both layers are decoded into one shared buffer, since only whether they decode
// matters.
bool profileValuesReadable(const IniDocument& document) {
    if (const auto effect = document.find(u"EFFECT", u"SELECT_EFFECT")) {
        const std::string text = os::utf16ToUtf8(*effect);
        std::int32_t code = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
        if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
            return false;
        }
    }
    auto layer = std::make_unique<LayerRecord>();
    std::span<std::uint8_t> layerBytes(reinterpret_cast<std::uint8_t*>(layer.get()),
                                       sizeof(LayerRecord));
    SystemStatusRecord status{};
    const std::pair<std::u16string_view, std::span<std::uint8_t>> blocks[] = {
        {u"BASE_LAYER", layerBytes},
        {u"MULTILAYER", layerBytes},
        {u"SYSTEM_STATUS", std::span(reinterpret_cast<std::uint8_t*>(&status), sizeof status)},
    };
    for (const auto& [key, bytes] : blocks) {
        // readStruct returns a problem, so a value that is present but does not decode makes the
        // whole answer false.
        if (document.find(u"EFFECT", key) && readStruct(document, u"EFFECT", key, bytes)) {
            return false;
        }
    }
    return true;
}

// Missing, too large, unreadable and empty files give problems with an empty key, meaning the
// whole file. The limit is shown in whole MiB by integer division. document is changed only when
// the file passes every check.
std::optional<ProfileFileProblem> checkProfileFile(const fs::path& path, IniDocument* document) {
    const os::FileContent content = os::readFileLimited(path, IniFile::MAX_FILE_BYTES);
    switch (content.status) {
    case os::FileContent::Status::Ok:
        break;
    case os::FileContent::Status::Missing:
        return ProfileFileProblem{{}, "does not exist"};
    case os::FileContent::Status::TooLarge:
        return ProfileFileProblem{{},
                                  "is larger than a profile file can be (" +
                                      std::to_string(IniFile::MAX_FILE_BYTES / (1024 * 1024)) +
                                      " MiB)"};
    case os::FileContent::Status::Failed:
        return ProfileFileProblem{{}, "cannot be read (" + content.error.message() + ")"};
    }
    if (content.bytes.empty()) {
        return ProfileFileProblem{{}, "is empty"};
    }
    IniDocument read = IniDocument::fromBytes(content.bytes);
    if (Problem problem = checkDocument(read)) {
        return problem;
    }
    if (document) {
        *document = std::move(read);
    }
    return std::nullopt;
}

// The key part is left out when the problem concerns the whole file.
std::string describeProblem(const fs::path& path, const ProfileFileProblem& problem) {
    std::string text = path.string() + ": ";
    if (!problem.key.empty()) {
        text += problem.key + ": ";
    }
    return text + problem.what;
}

} // namespace lumetta
