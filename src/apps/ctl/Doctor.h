#pragma once

#include "apps/ctl/CtlOptions.h"

#include <filesystem>
#include <iosfwd>
#include <vector>

namespace lumetta::ctl {

// The folders udev reads its rules from, in its order of precedence. LUMETTA_UDEV_RULES_PATH
// (folders separated by ':') replaces them, so that tests can look at a folder of their own.
std::vector<std::filesystem::path> udevRuleFolders();

// What stands between the user and the keyboard: the keyboard's nodes, their modes and whether
// this user may open them, whether the udev rule is installed and whether the configurator
// runs, then what to do. 0 when the keyboard can be used, 1 when it is there but cannot be
// used (no permission, in its bootloader), 3 without a keyboard, 4 while the configurator runs.
ExitCode runDoctor(std::ostream& out);

} // namespace lumetta::ctl
