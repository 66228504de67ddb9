#pragma once

#include "platform/gfx/Surface.h"
#include "platform/ui/ScrollBar.h"

namespace lumetta {

// The owner-drawn scroll bar of the lists, drawn entirely from one picture cut into a grid of
// 9 x 3 parts (columns: up and down arrow, thumb, track of a vertical bar; left and right arrow,
// thumb, track of a horizontal one; rows: normal, hover, pressed). It keeps its own scroll
// information, sends its parent the ui::scroll codes, and repeats held arrows and track
// presses (after 500 ms, then every 100 ms).
class CSkinScrollBar : public ui::ScrollBar {
public:
    static constexpr ui::TimerId kFirstRepeatTimer = 1;
    static constexpr ui::TimerId kRepeatTimer = 2;

    ~CSkinScrollBar() override;

    // The picture is borrowed and must outlive the bar; null draws nothing.
    void SetPartsPicture(const gfx::Surface* picture);
    void SetHasArrows(bool arrows);
    void SetFixedThumb(bool fixed);

    void setScrollInfo(const ui::ScrollInfo& info, bool redraw = true) override;
    ui::ScrollInfo scrollInfo() const override { return info_; }
    Geometry geometry() const override;
    int partAt(gfx::Point p) const override;

    int PartWidth() const { return parts_ ? parts_->width() / 9 : 0; }
    int PartHeight() const { return parts_ ? parts_->height() / 3 : 0; }
    int PressedPart() const { return pressedPart_; }
    int HoverPart() const { return hoverPart_; }
    bool Dragging() const { return dragging_; }
    // The picture's cell for a part in a look (0 normal, 1 hover, 2 pressed).
    gfx::Rect Cell(int part, int look) const;

protected:
    void paint(gfx::Painter& painter) override;
    void onButtonDown(ui::MouseButton button, gfx::Point p, unsigned keys) override;
    void onMouseMove(gfx::Point p, unsigned keys) override;
    void onButtonUp(ui::MouseButton button, gfx::Point p, unsigned keys) override;
    void onDoubleClick(ui::MouseButton, gfx::Point, unsigned) override {}
    void onMouseLeave() override;
    void onCaptureChanged(ui::WindowHandle taker) override;
    void onTimer(ui::TimerId id) override;

private:
    int Along(gfx::Point p) const { return vertical() ? p.y : p.x; }
    int Length() const { return vertical() ? size().height : size().width; }
    int Reach() const { return info_.max - info_.min - info_.page + 1; }
    int LookOf(int part) const;
    void Send(int code, int position = 0);
    bool RepeatShouldStop() const;
    void StopRepeat();
    void DrawTiled(gfx::Painter& painter, const gfx::Rect& cell, const gfx::Rect& target);

    const gfx::Surface* parts_ = nullptr;
    ui::ScrollInfo info_{0, 0, 0, 0, -1};
    bool hasArrows_ = true;
    bool fixedThumb_ = false;
    int pressedPart_ = -1;
    int hoverPart_ = -1;
    bool pointerOnPressed_ = false;
    gfx::Point lastPoint_;
    bool dragging_ = false;
    int dragAnchor_ = 0;
    int dragStartPos_ = 0;
};

} // namespace lumetta
