/*
 * Implements one effect page whose widgets and behaviour come from its EffectPageShape.
 * CreateControls builds only the widgets the shape asks for. refresh reads the bound layer through
 * pageView and sets each widget's state from it. Button clicks become pageCommand calls and slider
 * moves become pageSlider calls on the same layer; when one reports a change, the page refreshes
 * and calls notifyChanged. Nothing happens without a bound layer, and refresh also waits for the
 * window, so Bind may come before or after creation.
 */
#include "lighting/pages/CEffectDlg.h"

#include "platform/gfx/TextFormat.h"
#include "skin/files/SkinLookup.h"
#include "skin/files/SkinStore.h"
#include "skin/text/SkinText.h"
#include "skin/widgets/CreateSkinButton.h"
#include "skin/widgets/CreateSkinSlider.h"
#include "skin/widgets/SkinPictures.h"
#include "skin/widgets/WidgetMessages.h"

namespace lumetta {

namespace {

// Caption flags of the pages' buttons: centred on one line.
constexpr int CAPTION_FORMAT = 1 | 4 | 32;

// The skin numbers direction buttons from 1, so index 0 gives "BUTTON_DIRECTION_1"; the ASCII text
// is widened char by char to UTF-16.
std::u16string directionKey(int index) {
    const std::string key = "BUTTON_DIRECTION_" + std::to_string(index + 1);
    return {key.begin(), key.end()};
}

// A control that was never created matches no sender, so the dispatch can test every control
// whatever the shape.
bool is(const ui::Window& control, ui::WindowHandle sender) {
    return control.exists() && control.handle() == sender;
}

} // namespace

// shape_ is a reference, so the object effectPageShape returns must outlive the page.
CEffectDlg::CEffectDlg(EffectPage page, bool inMultiLayer) : shape_(effectPageShape(page)) {
    section = std::u16string(inMultiLayer ? shape_.multiSection : shape_.section);
}

void CEffectDlg::Bind(LayerRecord* layer) {
    // Rebinding the same layer does nothing. A new layer is shown at once only if the window
    // exists; otherwise the refresh at the end of CreateControls shows it.
    if (layer == layer_) {
        return;
    }
    layer_ = layer;
    if (exists()) {
        refresh();
    }
}

void CEffectDlg::CreateControls() {
    SkinStore& store = SkinStore::Process();
    // fixedPictureFolder replaces skinFolder for the mask and slider pictures only.
    const std::filesystem::path folder =
        store.ProgramFolder() / "Skins" /
        (fixedPictureFolder.empty() ? skinFolder : fixedPictureFolder);
    gfx::Surface mask;
    LoadPictureFile(folder / COLOR_MASK_FILE, mask);
    const auto swatch = [&](CColorBtn& button, std::u16string_view key) {
        CreateSkinButton(button, section, key, context, *this,
                         {.readText = false, .textFormat = CAPTION_FORMAT});
        // Without a mask the swatch buttons get no swatch picture. The mask is centred, so a 20x12
        // mask on a 40x20 button sits at (10, 4).
        if (!mask.empty()) {
            const gfx::Size size = button.size();
            button.SetSwatch(mask, mask.bounds(), (size.width - mask.width()) / 2,
                             (size.height - mask.height()) / 2);
        }
    };

    // The custom-colour button belongs to both colour-pair and custom-only shapes; the random
    // button belongs only to colour-pair shapes.
    if (shape_.colorPair || shape_.customOnly) {
        CreateSkinButton(customButton, section, u"BUTTON_CUSTOM_COLOR", context, *this,
                         {.readText = true, .textFormat = CAPTION_FORMAT});
        customButton.SetCaptionColors({.normal = 0x000000FF, .hot = 0x00FFFFFF});
    }
    if (shape_.colorPair) {
        CreateSkinButton(randomButton, section, u"BUTTON_COLOR_RANDOM", context, *this,
                         {.readText = true, .textFormat = CAPTION_FORMAT});
        randomButton.SetCaptionColors({.normal = 0x00666666, .hot = 0x00FFFFFF});
    }
    if (shape_.well) {
        const SkinRect r = ParseSkinRect(SkinValue(store.Layout(), section, u"BUTTON_COLOR"));
        well.Create(
            {r.left + context.dx, r.top + context.dy, r.right + context.dx, r.bottom + context.dy},
            *this);
    }
    if (shape_.swatches) {
        swatch(foreSwatch, u"BUTTON_COLOR");
        CreateSkinButton(backgroundLabel, section, u"BUTTON_COLOR_BACKGROUND", context, *this,
                         {.readText = true, .textFormat = CAPTION_FORMAT});
        backgroundLabel.SetCaptionColors({.normal = 0x00666666, .hot = 0x00FFFFFF});
        swatch(backSwatch, u"BUTTON_COLOR_BACKGROUND_SET");
    }
    const SliderThumbFiles thumbs{folder / SPEED_SLIDER_FILE, folder / SPEED_SLIDER_FILE,
                                  folder / SPEED_SLIDER_FILE};
    // A positive SLIDER_HEIGHT from the LED section sets the height of every slider on the page;
    // zero or an absent value keeps the skin's own height.
    const int height = SkinNumber(SkinValue(store.Layout(), u"LED", u"SLIDER_HEIGHT"));
    const auto slider = [&](CPngHSliderBar& bar, int id, std::u16string_view key, int max) {
        CreateSkinSlider(bar, id, context, section, key, max, *this, thumbs, false);
        if (height > 0) {
            bar.resize({bar.size().width, height});
        }
    };
    if (shape_.speedSlider) {
        // Each slider's maximum is its level count minus one, so positions run 0..count-1.
        slider(speedSlider, SLIDER_SPEED_ID, u"SLIDER_SPEED", SPEED_LEVELS - 1);
    }
    if (shape_.percentSlider) {
        slider(percentSlider, SLIDER_PERCENT_ID, u"SLIDER_PERCENT", PERCENT_LEVELS - 1);
    }
    // Only the first directionButtons slots get windows; the rest never match a sender.
    for (int i = 0; i < shape_.directionButtons; ++i) {
        CreateSkinButton(directionButtons[static_cast<std::size_t>(i)], section, directionKey(i),
                         context, *this, {.readText = true, .textFormat = CAPTION_FORMAT});
    }
    // Ends with a refresh so that a layer bound before creation is shown.
    refresh();
}

void CEffectDlg::DrawSkin(gfx::Painter& painter) {
    for (const std::u16string_view caption : shape_.captions) {
        DrawSkinString(painter, section, caption, 0, 0,
                       gfx::TextFormat::Left | gfx::TextFormat::VCenter |
                           gfx::TextFormat::SingleLine);
    }
}

void CEffectDlg::refresh() {
    if (!layer_ || !exists()) {
        return;
    }
    const PageView view = pageView(*layer_, shape_.page, editsBackground_);
    // Only pages that have the custom button look at pairPressed.
    if (shape_.colorPair || shape_.customOnly) {
        // Only indices 0 and 1 are examined: any other value leaves both buttons as they are.
        if (view.pairPressed == 0 || view.pairPressed == 1) {
            customButton.SetChecked(view.pairPressed == 0);
            if (shape_.colorPair) {
                randomButton.SetChecked(view.pairPressed == 1);
            }
        }
    }
    if (shape_.well) {
        well.SetColor(view.color);
    }
    if (shape_.swatches) {
        foreSwatch.SetSwatchColor(colorRed(view.color), colorGreen(view.color),
                                  colorBlue(view.color));
        backSwatch.SetSwatchColor(colorRed(view.backColor), colorGreen(view.backColor),
                                  colorBlue(view.backColor));
        foreSwatch.SetChecked(view.forePressed);
        backSwatch.SetChecked(view.backPressed);
        // The background label is always shown pressed.
        backgroundLabel.SetChecked(true);
    }
    // The one button whose index equals directionPressed is checked; an out-of-range value leaves
    // all of them unchecked.
    if (shape_.directionField) {
        for (int i = 0; i < shape_.directionButtons; ++i) {
            directionButtons[static_cast<std::size_t>(i)].SetChecked(i == view.directionPressed);
        }
    }
    if (shape_.speedSlider) {
        speedSlider.SetPos(view.speed);
    }
    if (shape_.percentSlider) {
        percentSlider.SetPos(view.percent);
    }
}

void CEffectDlg::command(PageCommand command, int index) {
    if (!layer_) {
        return;
    }
    // The page refreshes and notifies only when pageCommand reports a change, so a click that
    // alters nothing sends no notice.
    if (pageCommand(*layer_, shape_.page, command, index, editsBackground_)) {
        refresh();
        notifyChanged();
    }
}

void CEffectDlg::onCommand(int id, int code, ui::WindowHandle sender) {
    // The custom button is handled only on colour-pair pages. On a custom-only page its click
    // falls through the direction loop to CSubDlg.
    if (is(customButton, sender) && shape_.colorPair) {
        command(PageCommand::COLOR_PAIR, 0);
    } else if (is(randomButton, sender)) {
        command(PageCommand::COLOR_PAIR, 1);
    } else if (is(foreSwatch, sender)) {
        command(PageCommand::FORE_SWATCH, 0);
    } else if (is(backSwatch, sender)) {
        command(PageCommand::BACK_SWATCH, 0);
    } else {
        for (int i = 0; i < shape_.directionButtons; ++i) {
            if (is(directionButtons[static_cast<std::size_t>(i)], sender)) {
                command(PageCommand::DIRECTION, i);
                return;
            }
        }
        CSubDlg::onCommand(id, code, sender);
    }
}

ui::LResult CEffectDlg::windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) {
    // The message is consumed whether or not a layer is bound or pageSlider reports a change.
    if (id == WM_SLIDER_MOVED) {
        if (layer_ &&
            pageSlider(*layer_, shape_.page, static_cast<int>(lParam), static_cast<int>(wParam))) {
            refresh();
            notifyChanged();
        }
        return 0;
    }
    return CSubDlg::windowProc(id, wParam, lParam);
}

} // namespace lumetta
