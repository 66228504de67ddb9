#pragma once

#include "lighting/model/LayerRecord.h"
#include "lighting/pages/CEffectDlg.h"
#include "lighting/pages/CSubDlg.h"
#include "lighting/pages/LayerList.h"
#include "skin/widgets/CBitmapBtn.h"
#include "skin/widgets/CBtnMenu.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace lumetta {

// The page of MULTILAYER: the list of layers (the effects the keys of the multi-layer use), the
// settings page of the current layer, and adding and removing layers. Keys join the current
// layer by being painted on the LED page.
class CMultiLayerDlg : public CSubDlg {
public:
    CMultiLayerDlg();
    ~CMultiLayerDlg() override;

    // Opens the new-effect dialog in layer mode on the multi-layer; returns the layers to add
    // (none when cancelled). Set by the LED page.
    std::function<std::vector<EffectCode>(LayerRecord&)> chooseLayers;

    // Points the page and its sub-pages at a profile's multi-layer.
    void Bind(LayerRecord* multiLayer);
    LayerRecord* Bound() const { return layer_; }

    // The current layer's effect, or NONE.
    EffectCode currentLayer() const { return menu_.current(); }
    // Makes a listed layer current: its sub-page shows and the LED page is told.
    void selectLayer(EffectCode code);
    // The current layer's sub-page (null for CUSTOMIZE, OFF and none).
    CEffectDlg* subPage(EffectCode code) const;
    const LayerMenu& menu() const { return menu_; }

    bool editsBackground() const override;
    void refresh() override;

    // BUTTON_MODE_ADD and BUTTON_MODE_DEL.
    void addLayers();
    void deleteCurrentLayer();

    CBtnMenu list{this};
    CBitmapBtn addButton, delButton;

protected:
    void CreateControls() override;
    void DrawSkin(gfx::Painter& painter) override;
    void onCommand(int id, int code, ui::WindowHandle sender) override;
    ui::LResult windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) override;

private:
    void rebuildList();
    void showSubPage();
    void refreshSwatches();

    LayerRecord* layer_ = nullptr;
    LayerMenu menu_;
    std::array<std::unique_ptr<CEffectDlg>, EFFECT_PAGE_COUNT> subPages_;
};

} // namespace lumetta
