#pragma once

#include "lighting/model/LayerRecord.h"
#include "lighting/pages/NewEffectChoices.h"
#include "skin/widgets/CBaseDlg.h"
#include "skin/widgets/CBitmapBtn.h"
#include "skin/widgets/CBtnMenu.h"

#include <vector>

namespace lumetta {

// The modal list from which effects are picked to join the LED mode list, or layers to join the
// multi-layer. The caller sets layer and layerMode, runs it, and on END_NEW adds chosen().
class CNewEffectDlg : public CBaseDlg {
public:
    static constexpr int END_NEW = 1;
    static constexpr int END_CANCEL = 2;

    CNewEffectDlg();

    // The layer whose list is being extended; null offers every effect.
    LayerRecord* layer = nullptr;
    // false: the LED mode list; true: a layer of the multi-layer (MULTILAYER is not offered).
    bool layerMode = false;

    // What the list offers and which items are checked.
    const NewEffectChecks& checks() const { return checks_; }
    // The checked codes in item order.
    std::vector<EffectCode> chosen() const { return checks_.chosen(); }

    CBtnMenu list{this};
    CBitmapBtn newButton, cancelButton, closeButton;

protected:
    bool onInitDialog() override;
    void CreateControls() override;
    void DrawSkin(gfx::Painter& painter) override;
    void onCommand(int id, int code, ui::WindowHandle sender) override;
    ui::LResult windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) override;
    void onOk() override { endDialog(END_NEW); }
    void onCancel() override { endDialog(END_CANCEL); }
    void AnswerKey(int key) override;

private:
    NewEffectChecks checks_{{}};
};

} // namespace lumetta
