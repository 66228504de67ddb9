#pragma once

#include "platform/ui/Window.h"
#include "skin/widgets/GTDrawHelper.h"

namespace lumetta {

// A patch that shows the colour of the window it mirrors: each WM_COLOR_CHANGED takes the
// sender's current colour.
class GTColorWellWnd : public ui::Window {
public:
    static constexpr int kControlId = 2002;

    ~GTColorWellWnd() override;

    bool Create(const gfx::Rect& rect, ui::Window& parent, int id = kControlId);
    void SetColor(gfx::SysColor color);
    gfx::SysColor Color() const { return color_; }
    ui::WindowHandle Mirrored() const { return mirrored_; }

protected:
    ui::LResult windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) override;
    void paint(gfx::Painter& painter) override;

private:
    gfx::SysColor color_ = 0;
    ui::WindowHandle mirrored_;
    GTDrawHelper draw_;
};

} // namespace lumetta
