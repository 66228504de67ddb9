/*
 * Shows a skinned, scrolling list menu as a dialog. It stores BMPMENUINFO items and shows
 * visibleRows CBitmapListBtn rows, starting at topIndex_, with optional up/down arrow buttons and
 * a vertical scroll bar. onInitDialog loads pictures, creates the rows, arrows, region and scroll
 * bar, then sets initialised_. Before that point, item edits only change the vector and the
 * recorded selection. SetTopItem clamps the top index, refills every row through FillRow and
 * reapplies the selection. Row commands, double clicks, hovering and scrolling are posted as
 * WM_MENU_* messages to Receiver. Items with sub-items open a child CBtnMenu pop-up beside their
 * row; the child's messages come back through windowProc, which passes them on.
 */
#include "skin/widgets/CBtnMenu.h"

#include "platform/gfx/Painter.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogTemplate.h"
#include "skin/files/SkinLookup.h"
#include "skin/files/SkinRect.h"
#include "skin/files/SkinStore.h"
#include "skin/files/Utf16Text.h"
#include "skin/widgets/SkinBitmapResources.h"
#include "skin/widgets/SkinMessages.h"
#include "skin/widgets/SkinPictures.h"
#include "skin/widgets/WidgetMessages.h"

#include <algorithm>

namespace lumetta {

namespace {

namespace sc = ui::scroll;

// Rows past the last item are filled from this default item. FillRow shows a row only when its
// item's name is non-empty.
const BMPMENUINFO& emptyItem() {
    static const BMPMENUINFO empty;
    return empty;
}

// A picture made `height` high from `source` whose first and last `band` rows are kept: the
// rows between are repeated to make it taller, or cut away to make it shorter.
gfx::Surface stretchedVertically(const gfx::Surface& source, int height, int band) {
    // An empty source, a non-positive height or an unchanged height gives a plain copy.
    if (source.empty() || height <= 0 || height == source.height()) {
        return source.clone();
    }
    gfx::Surface out(source.width(), height);
    const int w = source.width(), h = source.height();
    // The painter has to be gone before the picture is handed out.
    {
        gfx::Painter p(out);
        // Example of a taller picture (h 30, band 10, height 50): rows 0–10 go to 0, the middle
        // rows 10–20 are copied to 10, 20 and 30, and rows 20–30 go to 40. When the middle is
        // empty, the loop does nothing and the rows between the bands stay unpainted.
        if (height > h) {
            p.copy(source, {0, 0, w, band}, {0, 0});
            const int middle = h - 2 * band;
            for (int at = band; at < height - band && middle > 0; at += middle) {
                const int rows = std::min(middle, height - band - at);
                p.copy(source, {0, band, w, band + rows}, {0, at});
            }
            p.copy(source, {0, h - band, w, h}, {0, height - band});
        } else if (height >= band) {
            p.copy(source, {0, 0, w, height - band}, {0, 0});
            p.copy(source, {0, h - band, w, h}, {0, height - band});
        } else {
            // When the height is smaller than one band, half comes from the top and half from the
            // bottom. For example, height 5 takes rows 0–2 and then rows 27–30.
            const int upper = height / 2;
            p.copy(source, {0, 0, w, upper}, {0, 0});
            p.copy(source, {0, h - (height - upper), w, h}, {0, upper});
        }
    }
    return out;
}

} // namespace

// This constructor makes a root menu, which reports to the window it is given.
CBtnMenu::CBtnMenu(ui::Window* parent) : ui::Dialog(ui::templates::EmptyPopup), owner(parent) {}

// This constructor makes a cascaded child, which reports to its parent menu. menuId is the index
// of the parent's item that opened it; CloseChild and the parent's windowProc rely on this.
CBtnMenu::CBtnMenu(int menuId, std::vector<BMPMENUINFO> items, CBtnMenu& parentMenu)
    : ui::Dialog(ui::templates::EmptyPopup), owner(&parentMenu), menuId_(menuId),
      parentMenu_(&parentMenu), items_(std::move(items)) {}

CBtnMenu::~CBtnMenu() {
    destroyWindow();
}

bool CBtnMenu::Create(int templateId, ui::Window* parent) {
    return create(templateId, parent);
}

void CBtnMenu::SetPictures(const std::array<std::filesystem::path, 4>& files,
                           const std::filesystem::path& mask, bool separate) {
    // Clearing picturesGiven_ makes LoadPictures read these files when the dialog is initialised.
    pictureFiles_ = files;
    maskFile_ = mask;
    separateRowPictures = separate;
    picturesGiven_ = false;
}

// Each look is cut at rect from its source. picturesGiven_ makes LoadPictures skip the files, and
// no mask is set this way.
void CBtnMenu::SetPictures(const std::array<const gfx::Surface*, 4>& sources,
                           const gfx::Rect& rect) {
    for (std::size_t i = 0; i < sources.size(); ++i) {
        CutImage(rowPictures_[i], sources[i], rect);
    }
    picturesGiven_ = true;
}

// The arrow is created only in a menu whose menuId_ equals this menuId. Children copy both arrows,
// but their menuId_ is their parent item's index.
void CBtnMenu::SetUpArrow(std::u16string caption, int number, int menuId,
                          const std::array<std::filesystem::path, 4>& files) {
    up_ = {true, std::move(caption), number, menuId, files};
}

void CBtnMenu::SetDownArrow(std::u16string caption, int number, int menuId,
                            const std::array<std::filesystem::path, 4>& files) {
    down_ = {true, std::move(caption), number, menuId, files};
}

void CBtnMenu::AddItem(std::u16string name, std::int32_t itemData, std::int32_t iconId,
                       std::int32_t iconMask, bool enabled) {
    BMPMENUINFO item;
    item.name = BMPMENUINFO::Fit(std::move(name));
    item.itemData = itemData;
    item.iconId = iconId;
    item.iconMask = iconMask;
    item.enabled = enabled ? 1 : 0;
    AddItem(item);
}

// Items added whole also pass through BMPMENUINFO::Fit. After initialisation, the scroll range is
// updated and the rows are refilled at the same top.
void CBtnMenu::AddItem(const BMPMENUINFO& item) {
    items_.push_back(item);
    items_.back().name = BMPMENUINFO::Fit(items_.back().name);
    if (initialised_) {
        UpdateScrollBar();
        SetTopItem(-1);
    }
}

void CBtnMenu::InsertItem(int index, std::u16string name, std::int32_t itemData,
                          std::int32_t iconId, bool enabled) {
    BMPMENUINFO item;
    item.name = BMPMENUINFO::Fit(std::move(name));
    item.itemData = itemData;
    item.iconId = iconId;
    item.enabled = enabled ? 1 : 0;
    // An index out of range, such as -1, appends the item.
    if (index < 0 || index >= ItemCount()) {
        index = ItemCount();
    }
    items_.insert(items_.begin() + index, std::move(item));
    // Before initialisation, the new item becomes the selection that onInitDialog applies. After
    // it, the item is selected and scrolled into view at once.
    if (!initialised_) {
        selected_ = index;
        return;
    }
    UpdateScrollBar();
    SetTopItem(-1);
    SetSelection(index, true);
}

void CBtnMenu::RemoveAllItems() {
    // The open child belongs to an item that is about to go, so it is closed first.
    CloseChild();
    items_.clear();
    selected_ = -1;
    if (initialised_) {
        UpdateScrollBar();
        SetTopItem(0);
    }
}

void CBtnMenu::SetItem(int index, const BMPMENUINFO& item) {
    if (index < 0 || index >= ItemCount()) {
        return;
    }
    // The item count does not change, so the scroll bar is left alone and only the rows are
    // refilled.
    items_[std::size_t(index)] = item;
    if (initialised_) {
        SetTopItem(-1);
    }
}

const BMPMENUINFO* CBtnMenu::Item(int index) const {
    if (index < 0 || index >= ItemCount()) {
        return nullptr;
    }
    return &items_[std::size_t(index)];
}

CBitmapListBtn* CBtnMenu::Row(int index) const {
    if (index < 0 || index >= int(rows_.size())) {
        return nullptr;
    }
    return rows_[std::size_t(index)].get();
}

void CBtnMenu::SetChecked(int index, bool checked) {
    // checkedFlags is indexed by item and has a fixed size. Items beyond its size cannot be
    // marked, and SetSelection reads them as unchecked.
    if (index >= 0 && index < int(checkedFlags.size())) {
        checkedFlags[std::size_t(index)] = checked ? 1 : 0;
    }
}

// For a child menu this is the parent menu, so the child's notices pass through the parent's
// windowProc. When the given owner no longer exists, the window owner is used, and failing that
// the parent.
ui::Window* CBtnMenu::Receiver() const {
    if (owner && owner->exists()) {
        return owner;
    }
    return Window::owner() ? Window::owner() : parent();
}

void CBtnMenu::Notify(ui::MessageId message, int index) {
    const BMPMENUINFO* item = Item(index);
    if (!item) {
        return;
    }
    if (ui::Window* to = Receiver()) {
        // wParam carries menuId_ and the index. lParam carries the item's data in its high word
        // and zero in its low word; a parent's windowProc uses that zero to recognise a notice
        // coming from a child.
        to->post(message, ui::makeWParam(menuId_, index),
                 ui::LParam(std::uint32_t(std::uint16_t(item->itemData)) << 16));
    }
}

// One button and one cached tip per visible row. The buttons become windows only in CreateRows,
// after the pictures are ready.
void CBtnMenu::AllocateRows() {
    rows_.clear();
    rowTips_.clear();
    for (int i = 0; i < visibleRows; ++i) {
        rows_.push_back(std::make_unique<CBitmapListBtn>());
        rowTips_.emplace_back();
    }
    if (multiSelect) {
        checkedFlags.fill(0);
    }
}

void CBtnMenu::LoadPictures() {
    if (picturesGiven_) {
        return;
    }
    for (std::size_t i = 0; i < pictureFiles_.size(); ++i) {
        if (!pictureFiles_[i].empty()) {
            LoadPictureFile(pictureFiles_[i], rowPictures_[i]);
        }
    }
    if (!maskFile_.empty()) {
        LoadPictureFile(maskFile_, maskPicture_);
    }
}

// The band kept at top and bottom is one row high.
void CBtnMenu::StretchPictures(int height) {
    for (gfx::Surface& picture : rowPictures_) {
        if (!picture.empty() && picture.height() != height) {
            picture = stretchedVertically(picture, height, rowHeight);
        }
    }
    if (!maskPicture_.empty() && maskPicture_.height() != height) {
        maskPicture_ = stretchedVertically(maskPicture_, height, rowHeight);
    }
}

// The button takes the size of the normal look and sits at the left edge. Auto-repeat sends repeat
// commands while the button is held, and onCommand scrolls one line for each.
void CBtnMenu::CreateArrow(const Arrow& arrow, std::unique_ptr<CBitmapBtn>& button, int top) {
    std::array<gfx::Surface, 4> looks;
    for (std::size_t i = 0; i < looks.size(); ++i) {
        LoadPictureFile(arrow.files[i], looks[i]);
    }
    button = std::make_unique<CBitmapBtn>();
    const gfx::Size size = looks[0].size();
    button->Create(*this, gfx::Rect::fromSize(0, top, size.width, size.height));
    using Look = CBitmapBtn::Look;
    button->SetLookPicture(Look::Normal, std::move(looks[0]));
    button->SetLookPicture(Look::Over, std::move(looks[1]));
    button->SetLookPicture(Look::Down, std::move(looks[2]));
    button->SetLookPicture(Look::Disabled, std::move(looks[3]));
    button->SetAutoRepeat(true, std::chrono::milliseconds(100));
    button->SetTextFormat(rowTextFormat);
    button->SetText(arrow.caption, rowTextOffset, true);
}

bool CBtnMenu::onInitDialog() {
    ui::Dialog::onInitDialog();
    // Pictures come first because the default row height and the dialog height are read from the
    // normal picture.
    LoadPictures();
    if (rowHeight == -1) {
        rowHeight = rowPictures_[0].height();
    }
    const int count = ItemCount();
    // The row count shrinks to the item count: with 8 rows asked for and 3 items, 3 rows are made.
    // With no items, only a row count of -1 is replaced (by 0).
    if (visibleRows == -1 || (count > 0 && count < visibleRows)) {
        visibleRows = count;
    }
    AllocateRows();
    if (up_.set && up_.menuId == menuId_) {
        CreateArrow(up_, upButton_, 0);
        headerHeight_ = upButton_->size().height;
    }
    int height = rowPictures_[0].height();
    const int rowsHeight = rowHeight * visibleRows;
    if (down_.set && down_.menuId == menuId_) {
        // The down arrow sits below the rows. For example, with a 12-pixel header, rowY 4,
        // rowHeight 20 and 3 rows, it is placed at y 76.
        CreateArrow(down_, downButton_, headerHeight_ + rowY + rowsHeight);
        footerHeight_ = downButton_->size().height;
    }
    if (stretchPictures) {
        // When stretching, the picture height is made to fit the header, the rows, a rowY margin
        // above and below them, and the footer. Otherwise the dialog keeps the normal picture's
        // height.
        height = headerHeight_ + rowsHeight + 2 * rowY + footerHeight_;
        StretchPictures(height);
    }
    // Rows are created after stretching because their looks are cut from the stretched pictures.
    CreateRows();
    const int width = PictureWidth() + kExtraWidth;
    // In the parent's client coordinates inside a page, on the screen for a pop-up.
    setRect(gfx::Rect::fromSize(x, y, width, height));
    if (!maskPicture_.empty()) {
        auto region = RegionFromMask(maskPicture_);
        if (region && !region->empty()) {
            setRegion(std::move(region));
        }
    } else if (!rowPictures_[0].empty()) {
        // Nothing is ever drawn in the strip beyond the picture: without a mask it is cut away
        // rather than shown in the dialog colour.
        setRegion(gfx::Region(gfx::Rect{0, 0, PictureWidth(), height}));
    }
    // A positive SCROLL_BAR_ID in the layout's MAIN section replaces scrollBarBitmap.
    const int bitmap =
        SkinNumber(SkinValue(SkinStore::Process().Layout(), u"MAIN", u"SCROLL_BAR_ID"));
    if (bitmap > 0) {
        scrollBarBitmap = bitmap;
    }
    const gfx::Surface* parts = SkinBitmapResource(scrollBarBitmap);
    // Without a parts picture, the bar width is zero.
    const int barWidth = parts ? parts->width() / 9 : 0;
    scrollBar_.create(
        *this,
        gfx::Rect::fromSize(PictureWidth() - barWidth, headerHeight_ + rowY, barWidth, rowsHeight),
        kScrollBarId, ui::ScrollBar::Orientation::Vertical, false);
    scrollBar_.SetPartsPicture(parts);
    // This must be set before the calls below; UpdateScrollBar, SetTopItem and SetSelection skip
    // their work on rows until it is.
    initialised_ = true;
    UpdateScrollBar();
    show();
    SetTopItem(topIndex_);
    // Applies a selection recorded before initialisation, such as one from InsertItem, and scrolls
    // to it.
    if (selected_ >= 0) {
        SetSelection(selected_, true);
    }
    return true;
}

int CBtnMenu::RowWidth() const {
    // The scroll bar's width is taken out only while the bar is shown.
    return PictureWidth() - 2 * rowX - (barShown_ ? scrollBar_.size().width : 0);
}

void CBtnMenu::CreateRows() {
    for (int i = 0; i < visibleRows; ++i) {
        CBitmapListBtn& row = *rows_[std::size_t(i)];
        const gfx::Rect r = gfx::Rect::fromSize(rowX, rowY + headerHeight_ + i * rowHeight,
                                                PictureWidth() - 2 * rowX, rowHeight);
        row.Create(*this, r, 0);
        row.setAcceptsDoubleClicks(true);
        // Separate row pictures are row-sized and cut at the origin. A shared picture is
        // dialog-sized, so each row is cut at its own place in it.
        const gfx::Rect cut = separateRowPictures ? gfx::Rect{0, 0, r.width(), r.height()} : r;
        row.CutLooks(&rowPictures_[0], &rowPictures_[1], &rowPictures_[2], &rowPictures_[3], cut);
        if (rowFontSize != -1) {
            row.SetFontSize(rowFontSize);
        }
        // An empty rectangle means no caption rectangle. A font size of -1 keeps the button's
        // default.
        if (rowTextRect != gfx::Rect{}) {
            row.SetTextRect(rowTextRect);
        }
        row.SetTextFormat(rowTextFormat);
        row.SetCaptionColors({.normal = textColor,
                              .hot = textHotColor,
                              .disabled = textColor,
                              .pressed = textHotColor});
        // Hidden until FillRow gives the row a named item.
        row.hide();
    }
}

void CBtnMenu::UpdateScrollBar() {
    if (!scrollBar_.exists()) {
        return;
    }
    const int count = ItemCount();
    // The bar shows only when there are more items than rows. For example, 12 items and 8 rows
    // give max 11 and page 8, and the top can reach 4.
    const bool show = count > visibleRows;
    ui::ScrollInfo info = scrollBar_.scrollInfo();
    info.min = 0;
    info.max = count > 0 ? count - 1 : 0;
    info.page = visibleRows;
    info.pos = topIndex_;
    scrollBar_.setScrollInfo(info);
    if (show != barShown_) {
        barShown_ = show;
        scrollBar_.show(show);
        // Resizing the rows changes RowWidth, and the resource icons are placed from it, so the
        // rows are refilled.
        for (auto& row : rows_) {
            row->resize({RowWidth(), rowHeight});
        }
        SetTopItem(-1);
    }
}

void CBtnMenu::FillRow(int i) {
    CBitmapListBtn& row = *rows_[std::size_t(i)];
    const int n = topIndex_ + i;
    const BMPMENUINFO& item = n < ItemCount() ? items_[std::size_t(n)] : emptyItem();
    // Numbers start at numberBase + 1; -1 hides them.
    row.SetTextWithNumber(item.name, rowTextOffset, numbered ? numberBase + n + 1 : -1);
    // An item with sub-items shows the sub-menu arrow bitmap in place of its own icon.
    const int iconId = item.hasSubMenu ? skinbitmap::SubMenuArrow : item.iconId;
    const gfx::Surface* icon = iconId ? SkinBitmapResource(iconId) : nullptr;
    if (icon) {
        // The icon is right-aligned 2 pixels inside the row and centred vertically. For example,
        // with RowWidth 180, a 9×9 icon and rowHeight 20, it goes to (169, 5). With iconOnly set,
        // a row that already has an icon keeps its position.
        int iconX = RowWidth() - icon->width() - 2;
        int iconY = (rowHeight - icon->height()) / 2;
        if (iconOnly && row.GetResourceIcon() != 0) {
            iconX = row.GetResourceIconPosition().x;
            iconY = row.GetResourceIconPosition().y;
        }
        row.SetResourceIcon(icon, iconId, iconX, iconY);
    } else {
        const gfx::Point at = row.GetResourceIconPosition();
        row.SetResourceIcon(nullptr, 0, at.x, at.y);
    }
    // A disabled item is grey in every look.
    const gfx::SysColor normal = item.enabled ? textColor : kGreyText;
    const gfx::SysColor hot = item.enabled ? textHotColor : kGreyText;
    row.SetCaptionColors({.normal = normal, .hot = hot, .disabled = normal, .pressed = hot});
    row.SetIconMask(item.iconMask);
    row.SetIconFill(item.iconFill);
    // The tip is cached per row, so the button's tooltip is set only when the item's tip changes.
    if (rowTips_[std::size_t(i)] != item.tooltipText) {
        rowTips_[std::size_t(i)] = item.tooltipText;
        row.SetTooltipText(Utf16ToUtf8(item.tooltipText));
    }
    row.show(!item.name.empty());
}

void CBtnMenu::SetTopItem(int t) {
    // -1 keeps the current top and just clamps and refills.
    if (t == -1) {
        t = topIndex_;
    }
    const int count = ItemCount();
    // The top is clamped to 0..count − visibleRows: with 12 items and 8 rows, t = 10 becomes 4.
    // With fewer items than rows, the top is always 0.
    if (t < 0 || count < visibleRows) {
        t = 0;
    } else if (t > count - visibleRows) {
        t = count - visibleRows;
    }
    if (t != topIndex_) {
        topIndex_ = t;
        // This notice carries -1 in wParam, so a parent menu's windowProc passes it on unchanged.
        if (notifyTopChange) {
            if (ui::Window* to = Receiver()) {
                to->post(WM_MENU_SELECT, ui::WParam(-1), -1);
            }
        }
    }
    if (!initialised_) {
        return;
    }
    for (int i = 0; i < int(rows_.size()); ++i) {
        FillRow(i);
    }
    // Passes false for scrolling because SetSelection can itself call SetTopItem when it scrolls.
    SetSelection(selected_, false);
}

void CBtnMenu::SetSelection(int n, bool scroll) {
    const int count = ItemCount();
    const bool valid = n >= 0 && n < count;
    if (initialised_) {
        // With single selection, only the row showing n is checked, and an invalid n unchecks
        // every row. With multiple selection, the rows mirror checkedFlags, and only when n is
        // valid.
        if (!multiSelect) {
            for (int i = 0; i < int(rows_.size()); ++i) {
                rows_[std::size_t(i)]->SetChecked(valid && topIndex_ + i == n);
            }
        } else if (valid) {
            for (int i = 0; i < int(rows_.size()); ++i) {
                const int item = topIndex_ + i;
                rows_[std::size_t(i)]->SetChecked(item < int(checkedFlags.size()) &&
                                                  checkedFlags[std::size_t(item)] != 0);
            }
        }
        if (selected_ != -1) {
            scrollBar_.setPos(topIndex_);
        }
    }
    // Stored before scrolling, so that SetTopItem's refill reapplies n.
    selected_ = n;
    // Scrolls until n is the bottom row: n = 10 with 8 rows gives a top of 3.
    if (scroll && valid && (n < topIndex_ || n >= topIndex_ + visibleRows)) {
        SetTopItem(n - visibleRows + 1);
        if (initialised_) {
            scrollBar_.setPos(topIndex_);
        }
    }
}

// Returns the row's position among the rows, not the item index; callers add topIndex_.
int CBtnMenu::RowIndexOf(ui::WindowHandle control) const {
    for (int i = 0; i < int(rows_.size()); ++i) {
        if (rows_[std::size_t(i)]->handle() == control) {
            return i;
        }
    }
    return -1;
}

void CBtnMenu::onCommand(int id, int code, ui::WindowHandle control) {
    // A click and an auto-repeat command both scroll one line. The wParam high word is 0 for up
    // and 1 for down, and lParam carries the arrow's number in its high word.
    if (upButton_ && control == upButton_->handle() &&
        (code == ui::notify::Clicked || id == SKIN_CMD_REPEAT)) {
        if (ui::Window* to = Receiver()) {
            to->post(WM_MENU_SCROLLED, ui::makeWParam(menuId_, 0),
                     ui::LParam(std::uint32_t(std::uint16_t(up_.number)) << 16));
        }
        ScrollTo(topIndex_ - 1);
        return;
    }
    if (downButton_ && control == downButton_->handle() &&
        (code == ui::notify::Clicked || id == SKIN_CMD_REPEAT)) {
        if (ui::Window* to = Receiver()) {
            to->post(WM_MENU_SCROLLED, ui::makeWParam(menuId_, 1),
                     ui::LParam(std::uint32_t(std::uint16_t(down_.number)) << 16));
        }
        ScrollTo(topIndex_ + 1);
        return;
    }
    const int row = RowIndexOf(control);
    if (row < 0) {
        return;
    }
    const int n = topIndex_ + row;
    const BMPMENUINFO* item = Item(n);
    // Items with sub-items and disabled items answer no row commands.
    if (!item || item->hasSubMenu || !item->enabled) {
        return;
    }
    // A right press and a press on the row's icons are both reported as WM_MENU_RCLICK.
    if (code == SKIN_NOTIFY_RCLICK || code == SKIN_NOTIFY_ICON) {
        Notify(WM_MENU_RCLICK, n);
        return;
    }
    // Only a real click selects; repeat and toggle commands from the row are ignored.
    if (code == ui::notify::Clicked && id != SKIN_CMD_REPEAT && id != SKIN_CMD_TOGGLED) {
        SetSelection(n, true);
        Notify(WM_MENU_SELECT, n);
    }
}

bool CBtnMenu::preTranslateMessage(ui::Window& target, ui::MessageId id, ui::WParam wParam,
                                   ui::LParam lParam) {
    // target is the row window (rows accept double clicks). The message is still handed on to the
    // dialog afterwards.
    if (id == ui::msg::LButtonDblClk) {
        const int row = RowIndexOf(target.handle());
        const BMPMENUINFO* item = row >= 0 ? Item(topIndex_ + row) : nullptr;
        if (item && !item->hasSubMenu && item->enabled) {
            Notify(WM_MENU_DBLCLK, topIndex_ + row);
        }
    }
    return ui::Dialog::preTranslateMessage(target, id, wParam, lParam);
}

void CBtnMenu::ScrollTo(int top) {
    const int before = topIndex_;
    SetTopItem(top);
    // The scroll bar moves only when the top actually changed.
    if (topIndex_ != before && scrollBar_.exists()) {
        scrollBar_.setPos(topIndex_);
    }
}

void CBtnMenu::onScroll(bool vertical, int code, int position, ui::WindowHandle) {
    if (!vertical) {
        return;
    }
    // Each step is clamped before SetTopItem clamps it again. For PageDown with top 2, page 8 and
    // 12 items, min(10, 4) gives 4. Bottom can be negative when there are fewer items than rows,
    // and SetTopItem makes it 0.
    const int count = ItemCount();
    const int page = visibleRows;
    int top = topIndex_;
    switch (code) {
    case sc::LineUp:
        top = top > 0 ? top - 1 : top;
        break;
    case sc::LineDown:
        top = top < count - page ? top + 1 : top;
        break;
    case sc::PageUp:
        top = std::max(0, top - page);
        break;
    case sc::PageDown:
        top = std::max(top, std::min(top + page, count - page));
        break;
    case sc::ThumbTrack:
    case sc::ThumbPosition:
        top = position;
        break;
    case sc::Top:
        top = 0;
        break;
    case sc::Bottom:
        top = count - visibleRows;
        break;
    default:
        return;
    }
    const int before = topIndex_;
    SetTopItem(top);
    if (topIndex_ == before) {
        return;
    }
    // Hover looks follow the rows' new items.
    post(ui::msg::MouseMove, 0, ui::packPoint({-1, -1}));
    if (const ui::Desktop* desktop = ui::Desktop::current()) {
        post(ui::msg::MouseMove, 0, ui::packPoint(screenToClient(desktop->cursorPos())));
    }
    scrollBar_.setPos(topIndex_);
    if (ui::Window* to = Receiver()) {
        // Unlike the arrows' notices, this one carries the menu's window handle in lParam.
        to->post(WM_MENU_SCROLLED, ui::makeWParam(menuId_, 1), ui::handleParam(handle()));
    }
}

void CBtnMenu::onMouseWheel(int delta, gfx::Point, unsigned) {
    // A zero delta counts as a downward turn.
    onScroll(true, delta <= 0 ? sc::LineDown : sc::LineUp, 0, {});
}

int CBtnMenu::ItemAt(gfx::Point p) const {
    for (int i = 0; i < int(rows_.size()); ++i) {
        const CBitmapListBtn& row = *rows_[std::size_t(i)];
        // Only visible rows count, so gaps, arrows and hidden rows give -1.
        if (row.visibleFlag() && row.rect().contains(p)) {
            return topIndex_ + i;
        }
    }
    return -1;
}

void CBtnMenu::CloseChild() {
    if (!child_) {
        return;
    }
    const int item = child_->MenuId();
    // The child is moved out first, so child_ is already empty while the child is destroyed. The
    // child's onDestroy closes its own children in turn.
    std::unique_ptr<CBtnMenu> closing = std::move(child_);
    childRow_ = -1;
    closing->destroyWindow();
    // The child's MenuId is the index of the item that opened it.
    if (item >= 0 && item < ItemCount()) {
        items_[std::size_t(item)].subMenuOpen = 0;
    }
}

void CBtnMenu::OpenChild(int row, int item) {
    const BMPMENUINFO& parentItem = items_[std::size_t(item)];
    auto child = std::make_unique<CBtnMenu>(item, parentItem.subItems, *this);
    // Clones, so stretching inside the child does not change this menu's pictures. picturesGiven_
    // stops the child from loading files again.
    child->rowPictures_ = {rowPictures_[0].clone(), rowPictures_[1].clone(),
                           rowPictures_[2].clone(), rowPictures_[3].clone()};
    child->maskPicture_ = maskPicture_.clone();
    child->picturesGiven_ = true;
    child->separateRowPictures = separateRowPictures;
    child->up_ = up_;
    child->down_ = down_;
    child->rowX = rowX;
    child->rowY = rowY;
    child->rowHeight = rowHeight;
    // With -1, the child's onInitDialog uses its own item count.
    child->visibleRows = childVisibleRows;
    child->childVisibleRows = childVisibleRows;
    child->stretchPictures = stretchPictures;
    child->rowTextRect = rowTextRect;
    child->rowTextFormat = rowTextFormat;
    child->rowTextOffset = rowTextOffset;
    child->rowFontSize = rowFontSize;
    child->textColor = textColor;
    child->textHotColor = textHotColor;
    child->focusRowOnOpen = focusRowOnOpen;
    child->iconOnly = iconOnly;
    child->scrollBarBitmap = scrollBarBitmap;
    child->childYOffset = childYOffset;

    const gfx::Rect here = screenRect();
    const gfx::Size screen =
        ui::Desktop::current() ? ui::Desktop::current()->screenSize() : gfx::Size{};
    const int childWidth = PictureWidth();
    int cx = here.left + PictureWidth();
    int cy = here.top + row * rowHeight + childYOffset;
    // The child opens to the right of this menu, or to its left when it would pass the screen's
    // right edge. For example, with left 900, width 200 and a screen 1280 wide, 1300 is too far,
    // so the child opens at 900 − 200 = 700.
    if (cx + childWidth > screen.width) {
        cx -= PictureWidth() + childWidth;
    }
    const int childItems = int(parentItem.subItems.size());
    int n = childItems - 1;
    if (childVisibleRows != -1 && childVisibleRows < childItems - 1) {
        n = childVisibleRows;
    }
    if (row == 8) {
        ++n;
    }
    // The child moves up by whole rows. For example, with cy 720, n 5, rowHeight 20 and a screen
    // 800 high, over is 20, so the child moves up one row to 700.
    if (rowHeight > 0 && cy + (n + 1) * rowHeight > screen.height) {
        const int over = cy + n * rowHeight - screen.height;
        cy -= rowHeight * ((over + rowHeight - 1) / rowHeight);
    }
    child->x = cx;
    child->y = cy;
    ui::CreateParams params;
    params.owner = topLevel();
    params.popup = true;
    params.visible = false;
    params.rect = gfx::Rect::fromSize(cx, cy, 1, 1);
    if (!child->ui::Window::create(params)) {
        return;
    }
    // The child is created hidden at 1×1. Its onInitDialog sizes it, places it at (x, y) and shows
    // it.
    child->dispatch(ui::msg::InitDialog, 0, 0);
    child->raise();
    child_ = std::move(child);
    childRow_ = row;
    items_[std::size_t(item)].subMenuOpen = 1;
    if (focusRowOnOpen) {
        rows_[std::size_t(row)]->setFocus();
    }
}

void CBtnMenu::onMouseMove(gfx::Point p, unsigned) {
    const gfx::Point screen = clientToScreen(p);
    // (-1, -1) is the outside point posted by onScroll.
    const bool outside = p.x == -1 && p.y == -1;
    int row = -1;
    for (int i = 0; !outside && i < int(rows_.size()); ++i) {
        const CBitmapListBtn& r = *rows_[std::size_t(i)];
        if (r.visibleFlag() && r.rect().contains(p)) {
            row = i;
        }
    }
    const int item = row >= 0 ? topIndex_ + row : -1;
    const BMPMENUINFO* hovered = Item(item);
    // A child opened for some other item closes when the pointer moves onto a different row.
    if (child_ && row >= 0 && child_->MenuId() != item) {
        CloseChild();
    }
    if (hovered && hovered->hasSubMenu && !child_) {
        OpenChild(row, item);
    }
    // Otherwise the child stays open while the pointer is on its own row or inside it.
    if (child_ && !child_->screenRect().contains(screen) && (row < 0 || row != childRow_)) {
        CloseChild();
    }
    // A child whose pointer left it for somewhere outside tells its parent, which decides.
    if (parentMenu_ && !outside && !clientRect().contains(p) && parentMenu_->exists()) {
        parentMenu_->post(ui::msg::MouseMove, 0,
                          ui::packPoint(parentMenu_->screenToClient(screen)));
    }
    // Posted on every move, with -1 for the item when no row is under the pointer.
    if (ui::Window* to = Receiver()) {
        to->post(WM_MENU_HOVER, ui::WParam(item), ui::handleParam(handle()));
    }
}

void CBtnMenu::onButtonDown(ui::MouseButton button, gfx::Point p, unsigned keys) {
    // A left press off every visible row goes as a command with code 0: to the owner for a pop-up,
    // or to the parent for a menu inside a page.
    if (button == ui::MouseButton::Left && ItemAt(p) < 0) {
        ui::Window* to = isTopLevel() ? (Window::owner() ? Window::owner() : owner) : parent();
        if (to) {
            to->post(ui::msg::Command, ui::makeWParam(id(), 0), ui::handleParam(handle()));
        }
    }
    ui::Dialog::onButtonDown(button, p, keys);
}

void CBtnMenu::paint(gfx::Painter& painter) {
    // Between and around the rows the menu shows its normal picture.
    const gfx::Surface& normal = rowPictures_[0];
    painter.copy(normal, {0, 0});
    if (separateRowPictures) {
        return;
    }
    // A row with no item shows the plain end of its band across its width: the picture under
    // it is an empty row's look (a check box, say), which would offer an item that is not there.
    for (const auto& row : rows_) {
        // The last pixel column of the row's band is stretched across the whole row.
        const gfx::Rect r = row->rect();
        // Rows one pixel wide or less have no column to stretch.
        if (row->visibleFlag() || r.width() <= 1) {
            continue;
        }
        painter.stretch(normal, {r.right - 1, r.top, r.right, r.bottom}, r);
    }
}

bool CBtnMenu::InCascade(const ui::Window* window) const {
    // Walks from this menu down the chain of open children.
    for (const CBtnMenu* m = this; m; m = m->child_.get()) {
        if (window && window->isWithin(*m)) {
            return true;
        }
    }
    return false;
}

void CBtnMenu::onActivate(bool active) {
    ui::Dialog::onActivate(active);
    if (!active && isTopLevel() && !parentMenu_) {
        // The check is posted rather than run now. It reads whichever window is active when it
        // runs, and the menu closes only if that window lies outside the cascade. When no window
        // is active, the menu stays open.
        post(kCheckClose);
    }
}

void CBtnMenu::onCancel() {
    // Only a root pop-up closes itself; children and menus inside a page ignore cancel.
    if (isTopLevel() && !parentMenu_) {
        destroyWindow();
    }
}

void CBtnMenu::PassOn(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) {
    if (ui::Window* to = Receiver()) {
        to->post(id, wParam, lParam);
    }
}

ui::LResult CBtnMenu::windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) {
    switch (id) {
    case kCheckClose: {
        const ui::Desktop* desktop = ui::Desktop::current();
        ui::Window* active = desktop ? desktop->activeWindow() : nullptr;
        if (active && !InCascade(active)) {
            destroyWindow();
        }
        return 0;
    }
    case WM_MENU_SELECT:
        // Example: a child opened for item 3 (data 0x20) selects its item 1 (data 0x7). The notice
        // arrives with wParam (3, 1) and lParam 0x00070000, and is passed on as wParam (1, 3) with
        // lParam 0x00200007.
        if ((lParam & 0xFFFF) == 0 && wParam != ui::WParam(-1)) {
            // From a child: the parent item's index and data go in the high words.
            const int childMenu = ui::lowWord(wParam);
            const int childItem = ui::highWord(wParam);
            const BMPMENUINFO* parentItem = Item(childMenu);
            const std::uint32_t data =
                (std::uint32_t(std::uint16_t(parentItem ? parentItem->itemData : 0)) << 16) |
                ((std::uint32_t(lParam) >> 16) & 0xFFFF);
            PassOn(WM_MENU_SELECT, ui::makeWParam(childItem, childMenu), ui::LParam(data));
            return 0;
        }
        PassOn(id, wParam, lParam);
        return 0;
    case WM_MENU_HOVER:
    case WM_MENU_DBLCLK:
    case WM_MENU_RCLICK:
    case WM_MENU_SCROLLED:
        PassOn(id, wParam, lParam);
        return 0;
    default:
        return ui::Dialog::windowProc(id, wParam, lParam);
    }
}

void CBtnMenu::onDestroy() {
    CloseChild();
    // Cleared so that later item edits leave the destroyed rows and scroll bar alone.
    initialised_ = false;
    ui::Dialog::onDestroy();
}

} // namespace lumetta
