#pragma once

#include "platform/gfx/Surface.h"
#include "platform/ui/Dialog.h"
#include "skin/widgets/BMPMENUINFO.h"
#include "skin/widgets/CBitmapBtn.h"
#include "skin/widgets/CBitmapListBtn.h"
#include "skin/widgets/CSkinScrollBar.h"

#include <array>
#include <filesystem>
#include <memory>
#include <vector>

namespace lumetta {

// The skinned list: a column of row buttons over a list of items, scrolled by optional arrow
// buttons, the wheel and a picture scroll bar, with a selection and cascaded child menus for
// items that have sub-items. It lies inside a page (child template 129) or pops up over the
// screen (template 132, placed from the opening control's screen rectangle and closed by a click
// elsewhere), and reports to its owner with WM_MENU_SELECT, WM_MENU_DBLCLK, WM_MENU_RCLICK,
// WM_MENU_SCROLLED and WM_MENU_HOVER (WidgetMessages.h). wParam's low word is the menu id
// (0xFFFF for a top-level menu), its high word the item index; lParam's high word the itemData.
class CBtnMenu : public ui::Dialog {
public:
    static constexpr int kScrollBarId = 101;
    static constexpr int kExtraWidth = 18;
    static constexpr gfx::SysColor kGreyText = 0x808080;
    // Posted to itself when it stops being the active window: by the time it is handled the new
    // active window is known, and only a window outside the menu's cascade closes it.
    static constexpr ui::MessageId kCheckClose = 0x0400 + 0x7E1;

    struct Arrow {
        bool set = false;
        std::u16string caption;
        int number = 0;
        int menuId = -1; // the menu (by menu id) that shows it
        std::array<std::filesystem::path, 4> files;
    };

    // A top-level menu whose owner is parent.
    explicit CBtnMenu(ui::Window* parent);
    // A cascaded menu of parentMenu for its item menuId (used internally).
    CBtnMenu(int menuId, std::vector<BMPMENUINFO> items, CBtnMenu& parentMenu);
    ~CBtnMenu() override;

    // Creates the window: a child of parent for the child template, else a pop-up owned by it.
    bool Create(int templateId, ui::Window* parent);

    void SetPictures(const std::array<std::filesystem::path, 4>& files,
                     const std::filesystem::path& mask = {}, bool separate = false);
    void SetPictures(const std::array<const gfx::Surface*, 4>& sources, const gfx::Rect& rect);
    void SetUpArrow(std::u16string caption, int number, int menuId,
                    const std::array<std::filesystem::path, 4>& files);
    void SetDownArrow(std::u16string caption, int number, int menuId,
                      const std::array<std::filesystem::path, 4>& files);

    void AddItem(std::u16string name, std::int32_t itemData = 0, std::int32_t iconId = 0,
                 std::int32_t iconMask = 0, bool enabled = true);
    // Appends a whole record (sub-items, tooltip and all).
    void AddItem(const BMPMENUINFO& item);
    void InsertItem(int index, std::u16string name, std::int32_t itemData = 0,
                    std::int32_t iconId = 0, bool enabled = true);
    void RemoveAllItems();
    // Replaces an item's record and refreshes its row.
    void SetItem(int index, const BMPMENUINFO& item);
    const BMPMENUINFO* Item(int index) const;
    int ItemCount() const { return int(items_.size()); }
    void SetTopItem(int index);
    void SetSelection(int index, bool scrollIntoView);
    int TopIndex() const { return topIndex_; }
    int Selection() const { return selected_; }
    int VisibleRows() const { return visibleRows; }
    int MenuId() const { return menuId_; }
    CBtnMenu* Child() const { return child_.get(); }
    CSkinScrollBar& ScrollBar() { return scrollBar_; }
    CBitmapListBtn* Row(int index) const;
    CBitmapBtn* UpArrowButton() const { return upButton_.get(); }
    CBitmapBtn* DownArrowButton() const { return downButton_.get(); }
    // The item index under a point (client coordinates), -1 when none.
    int ItemAt(gfx::Point p) const;
    // Closes the open child menu, if any.
    void CloseChild();
    void SetChecked(int index, bool checked);

    // The window that receives notifications.
    ui::Window* owner = nullptr;
    int visibleRows = -1;
    int childVisibleRows = -1;
    int rowHeight = -1;
    int x = 0, y = 0;
    int rowX = 0, rowY = 0;
    int childYOffset = 0;
    bool separateRowPictures = false;
    bool stretchPictures = false;
    int rowTextFormat = 1;
    int rowTextOffset = 0;
    int rowFontSize = -1;
    gfx::Rect rowTextRect;
    gfx::SysColor textColor = 0x565656;
    gfx::SysColor textHotColor = 0xFEFFFF;
    bool numbered = false;
    int numberBase = 0;
    bool multiSelect = false;
    std::array<std::uint8_t, 255> checkedFlags{};
    bool notifyTopChange = false;
    bool iconOnly = false;
    bool focusRowOnOpen = false;
    int scrollBarBitmap = 131;

protected:
    // Allocates the rows and clears the checked flags of a multi-selection menu.
    virtual void AllocateRows();

    bool onInitDialog() override;
    void onCommand(int id, int code, ui::WindowHandle control) override;
    void onScroll(bool vertical, int code, int position, ui::WindowHandle bar) override;
    void onMouseMove(gfx::Point p, unsigned keys) override;
    void onMouseWheel(int delta, gfx::Point screen, unsigned keys) override;
    void onButtonDown(ui::MouseButton button, gfx::Point p, unsigned keys) override;
    void paint(gfx::Painter& painter) override;
    void onActivate(bool active) override;
    void onDestroy() override;
    void onOk() override {}
    void onCancel() override;
    ui::LResult windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) override;
    bool preTranslateMessage(ui::Window& target, ui::MessageId id, ui::WParam wParam,
                             ui::LParam lParam) override;

private:
    ui::Window* Receiver() const;
    void Notify(ui::MessageId message, int index);
    int RowIndexOf(ui::WindowHandle control) const;
    int RowWidth() const;
    int PictureWidth() const { return rowPictures_[0].width(); }
    void LoadPictures();
    void StretchPictures(int height);
    void CreateArrow(const Arrow& arrow, std::unique_ptr<CBitmapBtn>& button, int top);
    void CreateRows();
    void UpdateScrollBar();
    void FillRow(int row);
    void ScrollTo(int top);
    void OpenChild(int row, int item);
    bool InCascade(const ui::Window* window) const;
    void PassOn(ui::MessageId id, ui::WParam wParam, ui::LParam lParam);

    int menuId_ = -1;
    CBtnMenu* parentMenu_ = nullptr;
    std::vector<BMPMENUINFO> items_;
    int topIndex_ = 0;
    int selected_ = -1;
    std::array<std::filesystem::path, 4> pictureFiles_;
    std::filesystem::path maskFile_;
    bool picturesGiven_ = false;
    std::array<gfx::Surface, 4> rowPictures_;
    gfx::Surface maskPicture_;
    Arrow up_, down_;
    std::unique_ptr<CBitmapBtn> upButton_, downButton_;
    std::array<gfx::Surface, 4> upLooks_, downLooks_;
    int headerHeight_ = 0;
    int footerHeight_ = 0;
    std::vector<std::unique_ptr<CBitmapListBtn>> rows_;
    std::vector<std::u16string> rowTips_;
    CSkinScrollBar scrollBar_;
    bool barShown_ = false;
    std::unique_ptr<CBtnMenu> child_;
    int childRow_ = -1;
    bool initialised_ = false;
};

} // namespace lumetta
