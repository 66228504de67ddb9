#pragma once

#include "lighting/model/Color.h"
#include "lighting/model/EffectCode.h"
#include "lighting/model/LayerRecord.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetta {

// The effects a profile's list can hold, by the names people type, in the order the new-effect
// dialog offers them.
struct NamedEffect {
    std::string_view name;
    EffectCode code;
};
const std::vector<NamedEffect>& namedEffects();
std::optional<EffectCode> effectNamed(std::string_view name);
std::string_view effectName(EffectCode code);

// Settings given for one effect; what is not given stays as the profile holds it.
struct EffectSettings {
    std::optional<Color> color;
    std::optional<Color> background;
    std::optional<bool> random;
    std::optional<int> speed;     // level 0..6
    std::optional<int> direction; // wave 0..3, snake 0..1
    std::optional<int> percent;   // level 0..4
};

// Which settings an effect's parameter block has, and the highest direction it knows.
struct SettingsTaken {
    bool color = false;
    bool background = false;
    bool random = false;
    bool speed = false;
    bool percent = false;
    int maxDirection = -1; // -1: no direction
};
SettingsTaken settingsTaken(EffectCode code);

// Why the settings do not fit the effect ("--background", "--speed 7"...), one text per problem;
// empty when they fit.
std::vector<std::string> settingsProblems(EffectCode code, const EffectSettings& settings);

// Writes the given settings into the effect's block of the layer. Settings the effect does not
// take are left out; check with settingsProblems first.
void applyEffectSettings(LayerRecord& layer, EffectCode code, const EffectSettings& settings);

} // namespace lumetta
