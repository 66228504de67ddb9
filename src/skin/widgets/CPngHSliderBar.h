#pragma once

#include "platform/gfx/Surface.h"
#include "platform/ui/Window.h"

namespace lumetta {

// A horizontal slider whose track is cut from the dialog's pictures and whose thumb is a picture
// with alpha. It never moves its own thumb: a drag posts WM_SLIDER_MOVED (wParam the position
// under the cursor, lParam the id) to the parent, which answers with SetPos.
class CPngHSliderBar : public ui::Window {
public:
    ~CPngHSliderBar() override;

    // A visible child of parent at rect (parent's client coordinates); min 0, max 10, pos 0.
    bool Create(ui::Window& parent, const gfx::Rect& rect, int id);

    // Held to the range: a value from outside never puts the thumb past the track.
    void SetPos(int pos);
    int GetPos() const { return pos_; }
    // Repaints when either end changed; pos is kept within the range.
    void SetRange(int min, int max);
    int GetMin() const { return min_; }
    int GetMax() const { return max_; }
    void SetThumbs(gfx::Surface normal, gfx::Surface second, gfx::Surface hot);
    void SetTracks(gfx::Surface normal, gfx::Surface filled, gfx::Surface disabled);
    void SetThumbTopAligned(bool top);
    void SetGuideLine(bool on, int thickness = 1);
    bool Hover() const { return hover_; }
    bool Dragging() const { return dragging_; }
    int ThumbWidth() const { return thumbNormal_.width(); }
    int ThumbHeight() const { return thumbNormal_.height(); }
    const gfx::Surface& TrackDisabled() const { return trackDisabled_; }

    // Where the thumb's left edge is drawn (client coordinates).
    gfx::Point ThumbPos() const;
    gfx::Rect ThumbRect() const;
    // The position a point (client coordinates) stands for.
    int PosFromPoint(gfx::Point p) const;

protected:
    void paint(gfx::Painter& painter) override;
    void onButtonDown(ui::MouseButton button, gfx::Point p, unsigned keys) override;
    void onMouseMove(gfx::Point p, unsigned keys) override;
    void onButtonUp(ui::MouseButton button, gfx::Point p, unsigned keys) override;
    void onCaptureChanged(ui::WindowHandle taker) override;
    void onEnable(bool enabled) override;

private:
    int TrackLength() const;
    void SetHover(bool hover);
    void PostMoved(int pos);

    int min_ = 0, max_ = 10, pos_ = 0;
    gfx::Surface trackNormal_, trackFilled_, trackDisabled_;
    gfx::Surface thumbNormal_, thumbSecond_, thumbHot_;
    bool thumbTopAligned_ = false;
    bool hover_ = false;
    bool dragging_ = false;
    bool guideLine_ = false;
    int guideThickness_ = 1;
};

} // namespace lumetta
