/*
 * Edits the base layer's LED mode list in its effectList and derives the LED page's view of it.
 * Each edit checks the listed entries, packs the list so that item positions are slots, then
 * shifts or swaps slots. modeButtons mirrors the edits' limits around OFF for UP, DOWN and DEL;
 * swatches and the profile label only read the record.
 */
#include "lighting/pages/ModeList.h"

#include "lighting/model/EffectList.h"
#include "lighting/model/ProfileRecord.h"

#include <algorithm>
#include <utility>

namespace lumetta {

namespace {

// The same eleven codes the new-effect dialog starts from; canAddMode tests them all.
constexpr EffectCode ADDABLE[] = {
    EffectCode::STATIC,     EffectCode::BREATH,      EffectCode::COLOR_WAVE,
    EffectCode::GAME_SNAKE, EffectCode::RAIN_DROP,   EffectCode::SINGLE_KEY,
    EffectCode::RIPPLE,     EffectCode::AURORA_MODE, EffectCode::COLOR_CYCLE,
    EffectCode::MULTILAYER, EffectCode::OFF,
};

bool listed(const LayerRecord& layer, EffectCode code) {
    const std::vector<EffectCode> entries = listedEffects(layer);
    return std::find(entries.begin(), entries.end(), code) != entries.end();
}

} // namespace

// 255 counts as empty like NONE, so neither is ever listed or added.
bool isListEntry(EffectCode code) {
    return code != EffectCode::NONE && toInt(code) != 255;
}

int modeCount(const LayerRecord& layer) {
    return static_cast<int>(listedEffects(layer).size());
}

bool addMode(LayerRecord& layer, EffectCode code, int position) {
    const int count = modeCount(layer);
    if (count >= EFFECT_LIST_SLOTS || !isListEntry(code) || listed(layer, code)) {
        return false;
    }
    if (position < 0 || position > count) {
        position = count;
    }
    // Item positions are slots once the empty slots a file left between entries are gone.
    packEffectList(layer);
    // With [A, B, OFF] and position 1, OFF moves to slot 3 and B to slot 2, then X lands in slot
    // 1: [A, X, B, OFF].
    for (int slot = count; slot > position; --slot) {
        layer.effectList[slot] = layer.effectList[slot - 1];
    }
    layer.effectList[position] = code;
    return true;
}

int moveModeUp(LayerRecord& layer, int selected) {
    if (selected <= 0 || selected >= modeCount(layer)) {
        return -1;
    }
    packEffectList(layer);
    std::swap(layer.effectList[selected - 1], layer.effectList[selected]);
    return selected - 1;
}

int moveModeDown(LayerRecord& layer, int selected) {
    // OFF stays below every effect the user moves down.
    const std::vector<EffectCode> entries = listedEffects(layer);
    // Refused for the last item and for the one directly above OFF: in [A, B, OFF] only A can move
    // down.
    if (selected < 0 || selected >= int(entries.size()) - 1 ||
        entries[std::size_t(selected) + 1] == EffectCode::OFF) {
        return -1;
    }
    packEffectList(layer);
    std::swap(layer.effectList[selected], layer.effectList[selected + 1]);
    return selected + 1;
}

int deleteMode(LayerRecord& layer, int selected) {
    const std::vector<EffectCode> entries = listedEffects(layer);
    const int count = int(entries.size());
    if (count <= 1 || selected < 0 || selected >= count ||
        entries[std::size_t(selected)] == EffectCode::OFF) {
        return -1;
    }
    packEffectList(layer);
    // Later slots shift down one and the freed last slot becomes NONE.
    for (int slot = selected; slot < EFFECT_LIST_SLOTS - 1; ++slot) {
        layer.effectList[slot] = layer.effectList[slot + 1];
    }
    layer.effectList[EFFECT_LIST_SLOTS - 1] = EffectCode::NONE;
    // The item now at the same position, or the new last one: deleting the last of three entries
    // returns 1.
    return std::min(selected, count - 2);
}

int insertModes(LayerRecord& layer, int selected, std::span<const EffectCode> codes) {
    const int count = modeCount(layer);
    // With no selection the choices are appended at the end, after OFF.
    int position = selected < 0 ? count : selected + 1;
    if (selected >= 0 && selected >= count - 1) {
        // Selecting the last item of [A, B, OFF] gives position 2, before OFF; an empty list gives
        // 0.
        position = std::max(count - 1, 0);
    }
    int last = -1;
    for (const EffectCode code : codes) {
        // Each added code advances the position, so the choices keep their order; refused ones
        // (duplicates, a full list) leave it where it is.
        if (addMode(layer, code, position)) {
            last = position;
            ++position;
        }
    }
    return last;
}

bool canAddMode(const LayerRecord& layer) {
    return !std::all_of(std::begin(ADDABLE), std::end(ADDABLE),
                        [&](EffectCode code) { return listed(layer, code); });
}

bool modeListMatches(const LayerRecord& layer, std::span<const EffectCode> items) {
    const std::vector<EffectCode> entries = listedEffects(layer);
    return std::equal(entries.begin(), entries.end(), items.begin(), items.end());
}

ModeSwatch modeSwatch(const LayerRecord& layer, EffectCode code) {
    switch (code) {
    case EffectCode::STATIC:
        // STATIC, CROSS_LINE and STAR_EFFECT never report random colour; COLOR_CYCLE, OFF and
        // MULTILAYER fall to the default and show no swatch.
        return {true, layer.staticParams.color, false};
    case EffectCode::CROSS_LINE:
        return {true, layer.crossLineParams.color, false};
    case EffectCode::STAR_EFFECT:
        return {true, layer.starParams.color, false};
    case EffectCode::COLOR_WAVE:
        return {true, layer.waveParams.color, layer.waveParams.randomColor != 0};
    case EffectCode::SINGLE_KEY:
        return {true, layer.singleKeyParams.color, layer.singleKeyParams.randomColor != 0};
    case EffectCode::RAIN_DROP:
        return {true, layer.raindropParams.color, layer.raindropParams.randomColor != 0};
    case EffectCode::BREATH:
        return {true, layer.breathParams.color, layer.breathParams.randomColor != 0};
    case EffectCode::RIPPLE:
        return {true, layer.rippleParams.color, layer.rippleParams.randomColor != 0};
    case EffectCode::GAME_SNAKE:
        return {true, layer.snakeParams.color, layer.snakeParams.randomColor != 0};
    case EffectCode::AURORA_MODE:
        return {true, layer.auroraParams.color, layer.auroraParams.randomColor != 0};
    default:
        return {};
    }
}

std::u16string profileLabel(const char16_t* name, int index, std::u16string_view profileText) {
    std::u16string label;
    // Copies at most PROFILE_NAME_UNITS units, stopping early at a zero, so a name filling every
    // unit needs no terminator.
    for (int i = 0; i < PROFILE_NAME_UNITS && name[i] != 0; ++i) {
        label += name[i];
    }
    if (!label.empty()) {
        return label;
    }
    // The ASCII digits of the 1-based number are widened one by one: index 2 appends the digit 3.
    const std::string number = std::to_string(index + 1);
    label = profileText;
    label.append(number.begin(), number.end());
    return label;
}

ModeButtons modeButtons(const LayerRecord& layer, EffectCode shown, int selected) {
    const bool off = shown == EffectCode::OFF;
    ModeButtons buttons;
    buttons.up = !off;
    buttons.del = !off;
    const std::vector<EffectCode> entries = listedEffects(layer);
    // DOWN is off when the next item is OFF; with no selection or the last item selected it stays
    // on unless OFF is shown.
    if (selected >= 0 && selected + 1 < int(entries.size())) {
        buttons.down = !off && entries[std::size_t(selected) + 1] != EffectCode::OFF;
    } else {
        buttons.down = !off;
    }
    return buttons;
}

} // namespace lumetta
