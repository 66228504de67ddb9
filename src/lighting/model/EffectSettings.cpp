/*
 * Maps effect names to codes, then checks and applies command-line settings to an effect's
 * parameter block. The block for a code comes from effectBlock for MEMORY1, and visitBlock hands
 * it to a generic lambda, so which settings an effect takes is decided at compile time by the
 * fields of its block type. settingsTaken uses a static scratch record only to learn that type,
 * settingsProblems reports options an effect does not take or that are out of range, and
 * applyEffectSettings writes the given options and keeps the rest.
 */
#include "lighting/model/EffectSettings.h"

#include "lighting/model/EffectBlock.h"

#include <type_traits>

namespace lumetta {

namespace {

// Highest values for --speed and --percent; settingsProblems reports anything above these or below
// 0.
constexpr int MAX_SPEED = 6;
constexpr int MAX_PERCENT = 4;

// Direction range per block type: wave takes 0 to 3, snake 0 to 1, and -1 marks a block with no
// direction setting.
template <typename Block> constexpr int maxDirectionOf() {
    if constexpr (std::is_same_v<Block, WaveParams>) {
        return 3;
    } else if constexpr (std::is_same_v<Block, SnakeParams>) {
        return 1;
    } else {
        return -1;
    }
}

// Blocks are told apart by the fields they have; CUSTOMIZE and the effects without a block take
// nothing from the command line.
template <typename Visitor>
void visitBlock(LayerRecord& layer, EffectCode code, Visitor&& visitor) {
    // CUSTOMIZE returns before effectBlock is asked, so no block is visited for it.
    if (code == EffectCode::CUSTOMIZE) {
        return;
    }
    std::visit(
        [&](auto block) {
            // A monostate means the code has no block; the visitor is not called, so settingsTaken
            // returns its default-built value.
            if constexpr (!std::is_same_v<decltype(block), std::monostate>) {
                // The variant holds a pointer to the block, so the visitor works on the layer's
                // own block.
                visitor(*block);
            }
        },
        effectBlock(layer, code, CustomMemory::MEMORY1));
}

} // namespace

const std::vector<NamedEffect>& namedEffects() {
    // Built once on first use; both lookups read this one list, so a name and its code stay
    // paired.
    static const std::vector<NamedEffect> effects = {
        {"static", EffectCode::STATIC},
        {"breathing", EffectCode::BREATH},
        {"wave", EffectCode::COLOR_WAVE},
        {"snake", EffectCode::GAME_SNAKE},
        {"raindrop", EffectCode::RAIN_DROP},
        {"reactive", EffectCode::SINGLE_KEY},
        {"ripple", EffectCode::RIPPLE},
        {"aurora", EffectCode::AURORA_MODE},
        {"color-cycle", EffectCode::COLOR_CYCLE},
        {"multilayer", EffectCode::MULTILAYER},
        {"off", EffectCode::OFF},
    };
    return effects;
}

std::optional<EffectCode> effectNamed(std::string_view name) {
    for (const NamedEffect& effect : namedEffects()) {
        // Exact, case-sensitive match; an unknown name gives nullopt.
        if (effect.name == name) {
            return effect.code;
        }
    }
    return std::nullopt;
}

std::string_view effectName(EffectCode code) {
    for (const NamedEffect& effect : namedEffects()) {
        if (effect.code == code) {
            return effect.name;
        }
    }
    // A code missing from the list gives an empty view, so a problem message for it ends after the
    // option text.
    return {};
}

SettingsTaken settingsTaken(EffectCode code) {
    // Only the block's type matters here, so one blank record serves every call and its values are
    // never read.
    static LayerRecord scratch{};
    SettingsTaken taken;
    visitBlock(scratch, code, [&](auto& block) {
        using Block = std::remove_cvref_t<decltype(block)>;
        // Each requires-expression is true when the block type has that field, fixing the flag at
        // compile time for each block type.
        taken.color = requires {
            block.color;
        };
        taken.background = requires {
            block.backColor;
        };
        taken.random = requires {
            block.randomColor;
        };
        taken.speed = requires {
            block.speed;
        };
        taken.percent = requires {
            block.percent;
        };
        taken.maxDirection = maxDirectionOf<Block>();
    });
    return taken;
}

std::vector<std::string> settingsProblems(EffectCode code, const EffectSettings& settings) {
    const SettingsTaken taken = settingsTaken(code);
    std::vector<std::string> problems;
    // An option given for an effect whose block lacks the field is reported with the effect's
    // name, as in "--speed does not go with" followed by the name.
    const auto refuse = [&](bool given, bool takes, const char* option) {
        if (given && !takes) {
            problems.push_back(std::string(option) + " does not go with " +
                               std::string(effectName(code)));
        }
    };
    refuse(settings.color.has_value(), taken.color, "--color");
    refuse(settings.background.has_value(), taken.background, "--background");
    refuse(settings.random.has_value(), taken.random, "--random");
    refuse(settings.speed.has_value(), taken.speed, "--speed");
    refuse(settings.percent.has_value(), taken.percent, "--percent");
    // Direction counts as taken when the block type's maximum is 0 or more.
    refuse(settings.direction.has_value(), taken.maxDirection >= 0, "--direction");
    const auto range = [&](const std::optional<int>& value, int max, const char* option) {
        if (value && (*value < 0 || *value > max)) {
            problems.push_back(std::string(option) + " must be 0 to " + std::to_string(max));
        }
    };
    // Ranges are checked only for settings the effect takes, so a refused option is not reported
    // twice; --direction 2 for snake gives "--direction must be 0 to 1".
    if (taken.speed) {
        range(settings.speed, MAX_SPEED, "--speed");
    }
    if (taken.percent) {
        range(settings.percent, MAX_PERCENT, "--percent");
    }
    if (taken.maxDirection >= 0) {
        range(settings.direction, taken.maxDirection, "--direction");
    }
    return problems;
}

void applyEffectSettings(LayerRecord& layer, EffectCode code, const EffectSettings& settings) {
    visitBlock(layer, code, [&](auto& block) {
        using Block = std::remove_cvref_t<decltype(block)>;
        if constexpr (requires { block.color; }) {
            // value_or keeps the block's current value for any option not given.
            block.color = settings.color.value_or(block.color);
        }
        if constexpr (requires { block.backColor; }) {
            block.backColor = settings.background.value_or(block.backColor);
        }
        if constexpr (requires { block.randomColor; }) {
            // random is written only when given; true stores 1 and false 0.
            if (settings.random) {
                block.randomColor = *settings.random ? 1 : 0;
            }
        }
        if constexpr (requires { block.speed; }) {
            // No range check here: the int is narrowed to a byte, and settingsProblems is what
            // reports values out of range.
            block.speed = static_cast<std::uint8_t>(settings.speed.value_or(block.speed));
        }
        if constexpr (requires { block.percent; }) {
            block.percent = static_cast<std::uint8_t>(settings.percent.value_or(block.percent));
        }
        // Tested at compile time, so only block types with a direction range have their direction
        // written.
        if constexpr (maxDirectionOf<Block>() >= 0) {
            block.direction =
                static_cast<std::uint8_t>(settings.direction.value_or(block.direction));
        }
    });
}

} // namespace lumetta
