/*
 * Keeps the keyboard and the key picture in step with the shown effect. refreshPreview sends the
 * effect, or uploads custom or multi-layer colours. It then fills a PreviewOutcome through
 * showSingleEffect or showMultiLayer and derives the control flags from it. previewSelect and
 * selectHeldEffect issue only mode and selection commands. colorCycleTick and colorCycleKey drive
 * the animation with the same generator that refreshPreview resets. Device results are ORed
 * together.
 */
#include "lighting/preview/LivePreview.h"

#include "device/channel/KeyColors.h"
#include "device/channel/MultiLayerTransfer.h"
#include "device/wire/EffectEntry.h"
#include "lighting/preview/EffectColors.h"
#include "lighting/preview/WaveGradient.h"

namespace lumetta {

namespace {

const CustomParams& chosenMemory(const LayerRecord& layer, CustomMemory memory) {
    return memory == CustomMemory::MEMORY1 ? layer.custom1 : layer.custom2;
}

// Effects previewed with their own entry on the base layer.
bool sendsEntry(EffectCode code) {
    // CUSTOMIZE and MULTILAYER are absent: they reach the keyboard through colour uploads instead.
    switch (code) {
    case EffectCode::STATIC:
    case EffectCode::COLOR_WAVE:
    case EffectCode::CROSS_LINE:
    case EffectCode::SINGLE_KEY:
    case EffectCode::STAR_EFFECT:
    case EffectCode::RAIN_DROP:
    case EffectCode::COLOR_CYCLE:
    case EffectCode::BREATH:
    case EffectCode::RIPPLE:
    case EffectCode::GAME_SNAKE:
    case EffectCode::AURORA_MODE:
        return true;
    default:
        return false;
    }
}

// Reads out.editedColor, so the caller must set it first. Colour-cycle keys come out unlit and
// animated.
void showSingleEffect(PreviewOutcome& out, const ProfileRecord& profile, const PreviewView& view,
                      const KeyMap& map) {
    const EffectCode shown = profile.shownEffect;
    const CustomParams& memory = chosenMemory(profile.baseLayer, view.memory);
    for (int i = 0; i < map.keyCount; ++i) {
        KeyShow& key = out.keys[i];
        if (shown == EffectCode::COLOR_CYCLE) {
            key = {0, false, true};
        } else if (shown == EffectCode::CUSTOMIZE) {
            key = {memory.keyColor[i], memory.keyLit[i] == 1, false};
        } else if (shown == EffectCode::COLOR_WAVE) {
            key = {waveGradient(out.editedColor, i, map), true, false};
        } else {
            key = {out.editedColor, true, false};
        }
    }
}

// With no current layer the keys are cleared and noColor, editedColor and randomColor keep what
// refreshPreview set. For MULTILAYER that means noColor true and colours 0.
void showMultiLayer(PreviewOutcome& out, const ProfileRecord& profile, const PreviewView& view,
                    ColorCycleGenerator& generator, const KeyMap& map) {
    const LayerRecord& multi = profile.multiLayer;
    const EffectCode layer = view.currentLayer;
    if (layer == EffectCode::NONE) {
        for (int i = 0; i < map.keyCount; ++i) {
            out.keys[i] = {};
        }
        return;
    }
    // A current layer clears the noColor that refreshPreview set for MULTILAYER, except for
    // COLOR_CYCLE just below.
    out.noColor = false;
    const EffectColors colors =
        effectColors(multi, layer, view.paintColor, ColorSource::MULTI_LAYER);
    out.randomColor = colors.randomColor;
    if (layer == EffectCode::COLOR_CYCLE) {
        out.noColor = true;
        generator.reset();
        out.colorCycle = true;
    }
    out.editsBackground = view.editsBackground && mayEditBackground(layer);
    out.editedColor = out.editsBackground ? colors.back : colors.fore;
    for (int i = 0; i < map.keyCount; ++i) {
        KeyShow& key = out.keys[i];
        // Keys on other layers go blank, so the picture shows only the current layer.
        if (keyEffectCode(multi, i) != layer) {
            key = {};
        } else if (layer == EffectCode::CUSTOMIZE) {
            key = {multi.custom1.keyColor[i], multi.custom1.keyLit[i] == 1, false};
        } else if (layer == EffectCode::COLOR_WAVE) {
            key = {waveGradient(out.editedColor, i, map), true, false};
        } else if (layer == EffectCode::COLOR_CYCLE) {
            key = {0, false, true};
        } else {
            key = {out.editedColor, true, false};
        }
    }
}

} // namespace

PreviewOutcome refreshPreview(CommandCatalogue& channel, const ProfileRecord& profile,
                              const PreviewView& view, ColorCycleGenerator& generator,
                              const KeyMap& map) {
    PreviewOutcome out;
    const EffectCode shown = profile.shownEffect;
    const LayerRecord& base = profile.baseLayer;

    // For MULTILAYER this yields zeros; showMultiLayer replaces randomColor when a layer is
    // current.
    const EffectColors colors = effectColors(base, shown, view.paintColor, ColorSource::BASE_LAYER);
    out.randomColor = colors.randomColor;
    if (shown == EffectCode::CUSTOMIZE) {
        // The custom upload is not gated on isConnected here, unlike the entry below.
        out.result |= channel.SelectCustomMemory(0);
        out.result |= uploadKeyColors(channel, chosenMemory(base, view.memory), map);
    } else if (shown == EffectCode::COLOR_CYCLE) {
        out.noColor = true;
        generator.reset();
        out.colorCycle = true;
    } else if (!sendsEntry(shown)) {
        out.noColor = true;
        if (shown == EffectCode::MULTILAYER) {
            out.result |= uploadMultiLayer(
                channel, profile.multiLayer, [&generator] { generator.reset(); }, map);
        }
    }

    // The entry and its selection are sent only with a keyboard attached.
    if (channel.isConnected() && sendsEntry(shown)) {
        out.result |= channel.SetEffectEntries(1, singleEntryBlock(buildEffectEntry(base, shown)));
        out.result |= channel.SelectEffect(selectRecordFor(effectToDeviceNumber(shown)));
    }

    if (shown == EffectCode::MULTILAYER) {
        showMultiLayer(out, profile, view, generator, map);
    } else {
        out.editsBackground = view.editsBackground && mayEditBackground(shown);
        out.editedColor = out.editsBackground ? colors.back : colors.fore;
        showSingleEffect(out, profile, view, map);
    }

    // keysVisible is false when the effect takes no colour, except a COLOR_CYCLE layer under
    // MULTILAYER. It is also false when a non-multi-layer effect has random colour on. For
    // example, shown COLOR_CYCLE gives noColor true and multiCycle false, so the keys are hidden.
    const bool multiCycle =
        shown == EffectCode::MULTILAYER && view.currentLayer == EffectCode::COLOR_CYCLE;
    out.keysVisible =
        !(out.noColor && !multiCycle) && !(out.randomColor == 1 && shown != EffectCode::MULTILAYER);
    // A random colour disables the controls only while the fore colour is edited. RAIN_DROP with
    // random on and editsBackground true stays enabled.
    out.colorControlsEnabled = !out.noColor && !(out.randomColor == 1 && !out.editsBackground);
    return out;
}

int previewSelect(CommandCatalogue& channel, const ProfileRecord& profile, CustomMemory memory,
                  const KeyMap& map) {
    // No keyboard: returns 1 and sends nothing.
    if (!channel.isConnected()) {
        return 1;
    }
    // Mode 1 goes first, then the custom colours if any, then the selection.
    int result = channel.SetMode(1);
    if (profile.shownEffect == EffectCode::CUSTOMIZE) {
        result |= channel.SelectCustomMemory(0);
        result |= uploadKeyColors(channel, chosenMemory(profile.baseLayer, memory), map);
    }
    result |= channel.SelectEffect(selectRecordFor(effectToDeviceNumber(profile.shownEffect)));
    return result;
}

int selectHeldEffect(CommandCatalogue& channel, const ProfileRecord& profile) {
    if (!channel.isConnected()) {
        return 1;
    }
    return channel.SetMode(1) |
           channel.SelectEffect(selectRecordFor(effectToDeviceNumber(profile.shownEffect)));
}

Color colorCycleTick(ColorCycleGenerator& generator, const ProfileRecord& profile) {
    // The speed comes from the base layer for COLOR_CYCLE and from the multi-layer otherwise. For
    // example, speed 3 gives 2*3+1 = 7 steps.
    const LayerRecord& layer =
        profile.shownEffect == EffectCode::COLOR_CYCLE ? profile.baseLayer : profile.multiLayer;
    return generator.advance(colorCycleSteps(layer.colorCycleParams.speed));
}

bool colorCycleKey(const ProfileRecord& profile, EffectCode currentLayer, int keyIndex) {
    if (profile.shownEffect == EffectCode::COLOR_CYCLE) {
        return true;
    }
    // Under MULTILAYER only the keys of the current layer are painted.
    return profile.shownEffect == EffectCode::MULTILAYER &&
           keyEffectCode(profile.multiLayer, keyIndex) == currentLayer;
}

} // namespace lumetta
