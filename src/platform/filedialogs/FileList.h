#pragma once

#include "platform/filedialogs/FolderListing.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/Window.h"

#include <vector>

namespace lumetta::filedialogs {

// The built-in file dialog's list of a folder: one row per entry, folders first and marked with
// a trailing slash, scrolled by the wheel or its scroll bar. A click on a row selects it and
// tells the parent (msg::Command with kPicked), a double click opens it (kOpened); the parent
// reads selection().
class FileList final : public ui::Window {
public:
    static constexpr int kRowHeight = 20;
    static constexpr int kBarWidth = 16;
    static constexpr int kPicked = 1;
    static constexpr int kOpened = 2;

    bool create(ui::Window& parent, const gfx::Rect& rect, int id);
    // Starts at the top with nothing selected.
    void setEntries(std::vector<FolderEntry> entries);
    const std::vector<FolderEntry>& entries() const { return entries_; }
    // -1: none.
    int selection() const { return selection_; }
    int topRow() const { return top_; }
    // Where a row is drawn (client coordinates); empty when scrolled out of sight.
    gfx::Rect rowRect(int row) const;

protected:
    void paint(gfx::Painter& painter) override;
    void onButtonDown(ui::MouseButton button, gfx::Point p, unsigned keys) override;
    void onDoubleClick(ui::MouseButton button, gfx::Point p, unsigned keys) override;
    void onMouseWheel(int delta, gfx::Point screen, unsigned keys) override;
    void onScroll(bool vertical, int code, int position, ui::WindowHandle bar) override;

private:
    int visibleRows() const;
    int rowAt(gfx::Point p) const;
    void scrollTo(int top);
    void tellParent(int code);

    std::vector<FolderEntry> entries_;
    int selection_ = -1;
    int top_ = 0;
    ui::ScrollBar bar_;
};

} // namespace lumetta::filedialogs
