#pragma once

#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>

namespace lumetta::testing {

// A device tree with no keyboard in it, which the HID layer of this process is pointed at (read
// when an instance is made), for tests of what the programs do without a keyboard. The tree goes
// with the object; the pointing stays until a test points elsewhere.
class NoKeyboard {
public:
    NoKeyboard() : root_("lumetta-no-keyboard") {
        std::filesystem::create_directories(root_.path() / "sys/class/hidraw");
        std::filesystem::create_directories(root_.path() / "dev");
        ::setenv("HIDLINK_SYSFS_ROOT", (root_.path() / "sys").c_str(), 1);
        ::setenv("HIDLINK_DEV_ROOT", (root_.path() / "dev").c_str(), 1);
    }

private:
    TempFolder root_;
};

} // namespace lumetta::testing
