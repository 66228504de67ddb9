/*
 * Opens a display backend by name through the kBackends table. openDisplay falls back to the
 * headless display with a note on every failure, while openRequestedDisplay returns null with the
 * reason. Both read the requested name through requestedName.
 */
#include "platform/display/OpenDisplay.h"

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/sdl/SdlDisplay.h"

#include <cstdlib>
#include <iostream>

namespace lumetta::display {

namespace {

// Every backend by the name that selects it. A backend that is not built into this program has
// no factory yet and falls back with a note.
struct BackendEntry {
    std::string_view name;
    // Null, with the reason in why, when the display cannot be opened here.
    std::unique_ptr<DisplayBackend> (*create)(std::string& why);
};

std::unique_ptr<DisplayBackend> createHeadless() {
    return std::make_unique<HeadlessDisplay>();
}

// Matches the factory pointer type; the headless display has no failure to report, so `why` is
// left untouched.
std::unique_ptr<DisplayBackend> createHeadless(std::string&) {
    return createHeadless();
}

std::unique_ptr<DisplayBackend> createSdl(std::string& why) {
    return SdlDisplay::open(why);
}

// Searched in order and the first entry with a matching name is used.
constexpr BackendEntry kBackends[] = {
    {"sdl", &createSdl},
    {"headless", &createHeadless},
};

std::string_view requestedName() {
    const char* value = std::getenv("LUMETTA_DISPLAY");
    // An empty value counts as unset, so LUMETTA_DISPLAY= selects sdl.
    return value != nullptr && *value != '\0' ? value : "sdl";
}

} // namespace

std::unique_ptr<DisplayBackend> openDisplay(std::string_view name, std::string& note) {
    // Cleared first so an empty note after the call means the named backend itself opened.
    note.clear();
    for (const BackendEntry& entry : kBackends) {
        if (entry.name != name) {
            continue;
        }
        // A null factory marks a backend not built into this program, which gets its own message.
        if (entry.create != nullptr) {
            std::string why;
            if (auto backend = entry.create(why)) {
                return backend;
            }
            note = "LUMETTA_DISPLAY=" + std::string(name) + ": " + why +
                   "; using the headless display";
            return createHeadless();
        }
        note = "LUMETTA_DISPLAY=" + std::string(name) +
               ": this display is not available in this build; using the headless display";
        return createHeadless();
    }
    note = "LUMETTA_DISPLAY=" + std::string(name) +
           ": no such display (choose sdl or headless); using the headless display";
    return createHeadless();
}

std::unique_ptr<DisplayBackend> openRequestedDisplay(std::string& why) {
    const std::string_view name = requestedName();
    why.clear();
    for (const BackendEntry& entry : kBackends) {
        if (entry.name != name) {
            continue;
        }
        if (entry.create == nullptr) {
            why = "the display \"" + std::string(name) + "\" is not available in this build";
            return nullptr;
        }
        auto backend = entry.create(why);
        // A factory that fails without a reason gets a generic one, so a null result always comes
        // with a non-empty `why`.
        if (!backend && why.empty()) {
            why = "the display \"" + std::string(name) + "\" cannot be opened";
        }
        return backend;
    }
    why = "LUMETTA_DISPLAY=" + std::string(name) + " names no display (choose sdl or headless)";
    return nullptr;
}

std::unique_ptr<DisplayBackend> openDisplay() {
    const std::string_view name = requestedName();
    std::string note;
    auto backend = openDisplay(name, note);
    // Prints only when a fallback happened.
    if (!note.empty()) {
        std::cerr << note << "\n";
    }
    return backend;
}

} // namespace lumetta::display
