#pragma once

#include "platform/gfx/Surface.h"
#include "skin/widgets/CBaseDlg.h"

namespace lumetta {

// What the loading and progress windows share: a skinned window known as "Lumetta WARN_DLG" (its
// role; the main window finds and closes its secondary windows by it) with a bar filled from the
// section's "OVER" picture over the layout rectangle "PROGRESS".
class CSkinBarDlg : public CBaseDlg {
public:
    static constexpr const char* kRole = "Lumetta WARN_DLG";

    // 0 to 100; repaints on change.
    void SetPercent(int percent);
    int Percent() const { return percent_; }
    const gfx::Rect& BarRect() const { return barRect_; }
    // The filled part for the current percentage (client coordinates).
    gfx::Rect FilledRect() const;

protected:
    // fillToBottom: the filled part runs from the bar's top to the bottom of the window;
    // otherwise it keeps to the bar's height.
    // shownTitle: the words the desktop's window lists show.
    CSkinBarDlg(std::u16string sectionName, bool fillToBottom, std::string shownTitle);

    bool onInitDialog() override;
    // Keeps the hover picture, which is the bar's, before the dialog lets its state pictures go.
    void CreateControls() override;
    void DrawSkin(gfx::Painter& painter) override;

private:
    int percent_ = 0;
    gfx::Rect barRect_;
    gfx::Surface barPicture_;
    bool fillToBottom_;
    std::string shownTitle_;
};

} // namespace lumetta
