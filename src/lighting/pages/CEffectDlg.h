#pragma once

#include "lighting/model/LayerRecord.h"
#include "lighting/pages/CSubDlg.h"
#include "lighting/pages/EffectPageShape.h"
#include "skin/widgets/CBitmapBtn.h"
#include "skin/widgets/CColorBtn.h"
#include "skin/widgets/CPngHSliderBar.h"
#include "skin/widgets/GTColorWellWnd.h"

#include <array>

namespace lumetta {

inline constexpr const char* COLOR_MASK_FILE = "ColorMask.bmp";
inline constexpr const char* SPEED_SLIDER_FILE = "SpeedSlider.png";

// One of the nine effect pages: its controls come from its skin section and edit its effect's
// block of the layer it is bound to (the base layer on the LED page, the multi-layer on the
// multi-layer page).
class CEffectDlg : public CSubDlg {
public:
    // `inMultiLayer` chooses the page's skin section of the multi-layer page.
    explicit CEffectDlg(EffectPage page, bool inMultiLayer = false);

    EffectPage page() const { return shape_.page; }
    const EffectPageShape& shape() const { return shape_; }

    // Binds the page to the layer holding its block; a changed binding refreshes the page.
    void Bind(LayerRecord* layer);
    LayerRecord* Bound() const { return layer_; }

    // Where "ColorMask.bmp" and "SpeedSlider.png" are read, under "Skins/"; empty: skinFolder.
    // The multi-layer sub-pages take their pictures from "Multi/" but these from the size folder.
    std::string fixedPictureFolder;

    void refresh() override;

    // The controls, for the pages around it and for tests.
    CBitmapBtn customButton, randomButton, backgroundLabel;
    CColorBtn foreSwatch, backSwatch;
    GTColorWellWnd well;
    CPngHSliderBar speedSlider, percentSlider;
    std::array<CBitmapBtn, 4> directionButtons;

protected:
    void CreateControls() override;
    void DrawSkin(gfx::Painter& painter) override;
    void onCommand(int id, int code, ui::WindowHandle sender) override;
    ui::LResult windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) override;

private:
    void command(PageCommand command, int index);

    const EffectPageShape& shape_;
    LayerRecord* layer_ = nullptr;
};

// The nine pages by name.
class CStaticDlg : public CEffectDlg {
public:
    explicit CStaticDlg(bool multi = false) : CEffectDlg(EffectPage::STATIC, multi) {}
};
class CBreathingDlg : public CEffectDlg {
public:
    explicit CBreathingDlg(bool multi = false) : CEffectDlg(EffectPage::BREATHING, multi) {}
};
class CWaveDlg : public CEffectDlg {
public:
    explicit CWaveDlg(bool multi = false) : CEffectDlg(EffectPage::WAVE, multi) {}
};
class CSnakeDlg : public CEffectDlg {
public:
    explicit CSnakeDlg(bool multi = false) : CEffectDlg(EffectPage::SNAKE, multi) {}
};
class CRaindropDlg : public CEffectDlg {
public:
    explicit CRaindropDlg(bool multi = false) : CEffectDlg(EffectPage::RAINDROP, multi) {}
};
class CReactiveDlg : public CEffectDlg {
public:
    explicit CReactiveDlg(bool multi = false) : CEffectDlg(EffectPage::REACTIVE, multi) {}
};
class CRippleDlg : public CEffectDlg {
public:
    explicit CRippleDlg(bool multi = false) : CEffectDlg(EffectPage::RIPPLE, multi) {}
};
class CAuroraDlg : public CEffectDlg {
public:
    explicit CAuroraDlg(bool multi = false) : CEffectDlg(EffectPage::AURORA, multi) {}
};
class CColorCyclingDlg : public CEffectDlg {
public:
    explicit CColorCyclingDlg(bool multi = false) : CEffectDlg(EffectPage::COLOR_CYCLING, multi) {}
};

} // namespace lumetta
