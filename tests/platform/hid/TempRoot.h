#pragma once

#include "support/TempFolder.h"

#include <filesystem>

namespace lumetta::hid::test {

// A fresh folder standing in for the system's root: sysfs and device nodes go beneath it.
class TempRoot : public testing::TempFolder {
public:
    TempRoot() : testing::TempFolder("hidtest") {}

    std::filesystem::path sys() const { return path() / "sys"; }
    std::filesystem::path dev() const { return path() / "dev"; }
};

} // namespace lumetta::hid::test
