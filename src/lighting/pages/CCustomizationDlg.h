#pragma once

#include "lighting/model/Color.h"
#include "lighting/model/CustomParams.h"
#include "lighting/pages/CSubDlg.h"
#include "skin/widgets/CBitmapBtn.h"
#include "skin/widgets/GTColorWellWnd.h"

#include <array>
#include <functional>

namespace lumetta {

// The page of CUSTOMIZE: while it is shown the user paints keys on the LED page; it offers three
// ready-made colour sets for the chosen customization memory and shows the paint colour. The LED
// page turns the choice into the memory's colours when told (WM_EFFECT_CHANGED).
class CCustomizationDlg : public CSubDlg {
public:
    CCustomizationDlg();

    // Asks before a ready-made set replaces the memory's colours; true to go ahead. Without it
    // nothing is replaced: painted colours are never lost unasked.
    std::function<bool()> confirmPreset;

    PresetKind presetChoice() const { return choice_; }
    // The LED page shows the chosen memory's kind here when the two differ.
    void setPresetChoice(PresetKind kind);
    void setPaintColor(Color color);

    void refresh() override;

    // Indices 0..3: custom, WASD, arrow keys, colour palette.
    std::array<CBitmapBtn, 4> presetButtons;
    GTColorWellWnd well;

protected:
    void CreateControls() override;
    void DrawSkin(gfx::Painter& painter) override;
    void onCommand(int id, int code, ui::WindowHandle sender) override;

private:
    void choose(int index);

    PresetKind choice_ = PresetKind::WASD;
    Color paintColor_ = 0;
};

} // namespace lumetta
