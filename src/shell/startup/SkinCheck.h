#pragma once

#include "skin/files/SkinStore.h"

#include <filesystem>
#include <optional>
#include <string>

namespace lumetta {

// A file the configurator cannot start without, and why it cannot be used.
struct SkinDamage {
    std::filesystem::path file;
    std::string reason; // "cannot be read: No such file or directory", "is damaged: ..."
};

// Checks what the main window cannot do without, after store.Load: each of the three skin
// documents must have been read whole (one root element, well formed), and the main window's own
// pictures that "Skins.xml" names (its background at least) must be readable pictures in the
// size folder. The first file that fails, or nothing. A single control's missing picture is no
// reason to stop: its look stays empty.
std::optional<SkinDamage> findSkinDamage(SkinStore& store);

// The one line that names the damaged file for standard error and the message box.
std::string skinDamageText(const SkinDamage& damage);

} // namespace lumetta
