#pragma once

// A program folder for the staged configurator, for tests and benchmarks that start it: the
// program and the HID library copied (the program finds its folder through /proc/self/exe), the
// skin shared, and an updater whose package holds the simulated keyboard's own firmware, so
// that the configurator offers no update and goes straight on to reading.

#include "kbsim/KeyboardState.h"
#include "updater/package/PackageBuilder.h"
#include "updater/package/VersionBlock.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace lumetta::test {

inline void makeConfiguratorFolder(const std::filesystem::path& stage,
                                   const std::filesystem::path& program) {
    namespace fs = std::filesystem;
    fs::create_directories(program / "Reflasher");
    for (const char* file : {"Lumetta", "libHidlink.so"}) {
        fs::copy_file(stage / file, program / file, fs::copy_options::overwrite_existing);
    }
    for (const char* shared : {"Skins", "Fonts", "Skins.xml", "Strings.xml"}) {
        if (!fs::exists(fs::symlink_status(program / shared))) {
            fs::create_symlink(stage / shared, program / shared);
        }
    }
    const kbsim::KeyboardState state = kbsim::factoryState(kbsim::Layout::US);
    FirmwarePackage package;
    PackageHeader& h = package.header;
    std::copy(state.modelId.begin(), state.modelId.end(), h.ModelId.begin());
    h.BootVendorId = h.AppVendorId = 0x04D9;
    h.BootProductId = 0x1203;
    h.AppProductId = 0x0203;
    h.BlockSize = 56;
    setFieldText(h.VersionText, u"V1.2 build 5");
    package.firmware[0] = std::vector<std::uint8_t>(512, 0x5A);
    package.version[0] = buildVersionBlock(u"V1.2 build 5", 1, 2, 5);
    h.Images[0].LayoutId = state.layoutId;
    h.Images[0].VersionMajor = 1;
    h.Images[0].VersionMinor = 2;
    h.Images[0].VersionBuild = 5;
    setFieldText(h.Images[0].Name, u"US");
    std::vector<std::uint8_t> file(4096, 0x11);
    const std::vector<std::uint8_t> bytes = buildPackageBytes(package);
    file.insert(file.end(), bytes.begin(), bytes.end());
    std::ofstream(program / "Reflasher" / "Reflasher", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

} // namespace lumetta::test
