#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lumetta {

// The updater beside the configurator.
std::filesystem::path updaterPathIn(const std::filesystem::path& programFolder);

// The updater's arguments when the configurator hands over: "true", then the configurator's own
// file name relative to the updater's folder, by which the updater starts it again.
std::vector<std::string> updaterArguments(const std::filesystem::path& configuratorFile);

// Starts a program with arguments in a folder; true when it started.
using ProgramStarter = std::function<bool(const std::filesystem::path& program,
                                          const std::vector<std::string>& arguments,
                                          const std::filesystem::path& folder)>;

// Starts the updater for the configurator at configuratorFile, detached, so that it outlives
// the configurator, which closes right afterwards. An empty starter starts a real process.
bool startUpdater(const std::filesystem::path& updaterPath,
                  const std::filesystem::path& configuratorFile, const ProgramStarter& start = {});

} // namespace lumetta
