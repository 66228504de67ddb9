/*
 * Checks, in a fixed order, the files the main window needs: the skins, strings and layout
 * documents, then the main window's pictures named in the skins document, looked up in the size
 * folder. The first failure is returned as a SkinDamage. Documents are judged from what the store
 * already loaded, while pictures are opened and their headers read from disk here.
 */
#include "shell/startup/SkinCheck.h"

#include "platform/gfx/Picture.h"
#include "skin/files/SkinLookup.h"
#include "skin/files/Utf16Text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace lumetta {

namespace {

// Gives damage for an empty text or an ill-formed first element, with the load report as the
// reason, or "it is empty" when that report is empty too.
std::optional<SkinDamage> documentDamage(const XmlDoc& document,
                                         const std::filesystem::path& file) {
    // A file that could not be read is never parsed: its document is merely empty.
    if (document.Text().empty()) {
        const std::u16string& report = document.LoadReport();
        return SkinDamage{file, "cannot be read: " + (report.empty() ? std::string("it is empty")
                                                                     : Utf16ToUtf8(report))};
    }
    // Reached only with non-empty text; the first element's flags carry the parse failure.
    if ((document.Elements()[0].levelFlags & ElementRecord::IllFormed) != 0) {
        return SkinDamage{file, "is damaged: " + Utf16ToUtf8(document.LoadReport())};
    }
    return std::nullopt;
}

// Whether the file opens as a regular file; the system's error text when not. Opened without
// blocking, so a pipe in its place cannot stop the start.
std::optional<std::string> unreadable(const std::filesystem::path& file) {
    // O_CLOEXEC keeps the descriptor out of child processes; a missing file or denied permission
    // fails here.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // errno is read right after the failed open, before another call can change it, giving
        // text such as "No such file or directory".
        return std::error_code(errno, std::generic_category()).message();
    }
    struct stat info {};
    // fstat on the open descriptor checks the very file that was opened; a directory or device is
    // rejected, and the descriptor is closed either way.
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (!regular) {
        return std::string("not a regular file");
    }
    return std::nullopt;
}

std::optional<SkinDamage> pictureDamage(const std::filesystem::path& file) {
    if (const auto error = unreadable(file)) {
        return SkinDamage{file, "cannot be read: " + *error};
    }
    // The header says whether it is a picture at all; the window decodes it when it opens.
    if (const auto size = gfx::pictureFileSize(file);
        !size || size->width <= 0 || size->height <= 0) {
        return SkinDamage{file, "is damaged: not a picture that can be decoded"};
    }
    return std::nullopt;
}

} // namespace

std::optional<SkinDamage> findSkinDamage(SkinStore& store) {
    const std::filesystem::path& folder = store.ProgramFolder();
    // The layout and every picture are looked up under the skins folder in the store's size
    // folder, not in the program folder itself.
    const std::filesystem::path sizeFolder = folder / SkinStore::SkinsFolder / store.SizeFolder();
    if (auto damage = documentDamage(store.Skins(), folder / SkinStore::SkinsFile)) {
        return damage;
    }
    if (auto damage = documentDamage(store.Strings(), folder / SkinStore::StringsFile)) {
        return damage;
    }
    if (auto damage = documentDamage(store.Layout(), sizeFolder / SkinStore::LayoutFile)) {
        return damage;
    }
    // The five state pictures are checked in this order, and the first one that fails ends the
    // check.
    for (const char16_t* key : {u"NORMAL", u"OVER", u"DOWN", u"DISABLE", u"MASK"}) {
        const std::u16string name = SkinValue(store.Skins(), u"MAIN", key);
        // An empty name means the skins file names no picture for that state: damage only for
        // NORMAL, the other states are simply skipped.
        if (name.empty()) {
            if (std::u16string_view(key) == u"NORMAL") {
                return SkinDamage{folder / SkinStore::SkinsFile,
                                  "is damaged: it names no background picture for the main "
                                  "window (MAIN, NORMAL)"};
            }
            continue;
        }
        if (auto damage = pictureDamage(sizeFolder / Utf16ToUtf8(name))) {
            return damage;
        }
    }
    return std::nullopt;
}

std::string skinDamageText(const SkinDamage& damage) {
    // lexically_normal tidies the path without touching the disk, so "a/./b" is shown as "a/b".
    return "the skin file " + damage.file.lexically_normal().string() + " " + damage.reason +
           "; reinstall Lumetta to repair its skin";
}

} // namespace lumetta
