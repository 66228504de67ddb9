#pragma once

#include "platform/gfx/Surface.h"
#include "skin/files/SkinStore.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace lumetta::test {

// A throw-away program folder with a small skin, loaded into the process's skin store for the
// life of the object (the store is emptied again afterwards).
class SkinFolder {
public:
    static constexpr const char* kSize = "1366x768/";

    SkinFolder() {
        static std::atomic<int> serial{0};
        root_ = std::filesystem::temp_directory_path() /
                ("lumetta-widgets-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(root_ / "Skins" / kSize);
    }
    ~SkinFolder() {
        SkinStore::Process().Load("/nonexistent-lumetta-skin", kSize);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    SkinFolder(const SkinFolder&) = delete;
    SkinFolder& operator=(const SkinFolder&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path pictures() const { return root_ / "Skins" / kSize; }

    void write(const std::filesystem::path& relative, const std::string& text) const {
        std::ofstream(root_ / relative, std::ios::binary) << text;
    }
    void picture(const std::string& name, gfx::Size size, gfx::Pixel pixel) const {
        gfx::Surface s(size.width, size.height);
        s.fill(pixel);
        s.savePng(pictures() / name);
    }
    // Writes the three documents and loads them.
    void load(const std::string& skins, const std::string& buttons,
              const std::string& strings = "<r/>") const {
        write("Skins.xml", skins);
        write("Strings.xml", strings);
        write(std::filesystem::path("Skins") / kSize / "Buttons.xml", buttons);
        SkinStore::Process().Load(root_, kSize);
    }

private:
    std::filesystem::path root_;
};

} // namespace lumetta::test
