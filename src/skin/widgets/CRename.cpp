/*
 * Lays an in-place text editor over another control. BeginEdit creates a child edit field; typing
 * copies each change into text_ and passes the field's change notification on to the receiver;
 * Enter, Escape or a loss of focus post kEndMessage to the editor itself. windowProc turns that
 * message into EndEdit only when its edit number matches the current one, so a late end never
 * closes a newer field. EndEdit reads and limits the typed text, clamps numbers to
 * minValue..maxValue and posts WM_EDIT_DONE.
 */
#include "skin/widgets/CRename.h"

#include "platform/display/Key.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Painter.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/SystemColors.h"
#include "skin/files/SkinLookup.h"
#include "skin/files/SkinRect.h"
#include "skin/files/SkinStore.h"
#include "skin/files/Utf16Text.h"
#include "skin/widgets/WidgetMessages.h"

namespace lumetta {

namespace {

// The text as a decimal integer as far as it reads, saturating instead of overflowing; 0 when
// it does not start with a number.
long long decimalValue(const std::string& text) {
    // Example: " -42x" gives -42 and "abc" gives 0.
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        // Once the value reaches 2^40 further digits are dropped, which stays far inside long long
        // yet above any int bound; twenty nines still compare greater than maxValue.
        if (value < (1LL << 40)) {
            value = value * 10 + (text[at] - '0');
        }
    }
    return negative ? -value : value;
}

} // namespace

CRename::CRename() : ui::Dialog(ui::templates::EmptyPopup), backColor(ui::syscolor::Face) {
    SkinStore& store = SkinStore::Process();
    const std::u16string face = SkinValue(store.Strings(), u"GLOBAL", u"FONT");
    // An empty skin value keeps the face already set.
    if (!face.empty()) {
        fontFace = face;
    }
    const std::u16string size = SkinValue(store.Strings(), u"GLOBAL", u"FONT_SIZE");
    // Without a size in the skin the height stays at 14.
    if (!size.empty()) {
        fontHeight = SkinNumber(size);
    }
}

CRename::~CRename() {
    destroyWindow();
}

bool CRename::Create(ui::Window& parent, const gfx::Rect& rect) {
    // A pop-up owned by the parent's top-level window, so it can lie over the parent's child
    // controls.
    if (!create(ui::templates::EmptyPopup, parent.topLevel())) {
        return false;
    }
    // A pop-up is placed in screen coordinates, so the rectangle's corner is converted first.
    const gfx::Point at = parent.clientToScreen(rect.topLeft());
    setRect(gfx::Rect::fromSize(at.x, at.y, rect.width(), rect.height()));
    show();
    return true;
}

void CRename::SetBackgroundPicture(const gfx::Surface& picture, const gfx::Rect& source) {
    backBrush_ = picture.crop(source);
    invalidate();
}

void CRename::SetText(std::u16string text) {
    text_ = std::move(text);
    if (field_) {
        // While editing, the field is updated too, so the shown text changes with it.
        field_->setText(Utf16ToUtf8(text_));
    }
}

ui::Window* CRename::Receiver() const {
    // The public owner is used only while its window still exists; otherwise the window's own
    // owner, then its parent.
    if (owner && owner->exists()) {
        return owner;
    }
    return Window::owner() ? Window::owner() : parent();
}

void CRename::BeginEdit(int insetX, int insetY) {
    // active_ is cleared before the old field closes, so neither its focus loss nor EndEdit
    // reports on it.
    active_ = false;
    CloseField();
    // A new edit number makes an end still queued for the previous field fail the check in
    // windowProc.
    ++edit_;
    before_ = text_;
    field_ = std::make_unique<ui::EditField>();
    ui::EditStyle style;
    // With filterKeys the character filter below takes over, letting one point and a leading minus
    // through as well as digits.
    style.digitsOnly = numeric && !filterKeys;
    style.hideSelection = false;
    const gfx::Rect area = clientRect().inflated(-insetX, -insetY);
    if (!field_->create(*this, area, kFieldId, style, false)) {
        // A failed field leaves no edit active and sends no report.
        field_.reset();
        return;
    }
    field_->setFont(gfx::Font::create(Utf16ToUtf8(fontFace), fontHeight, fontWeight));
    field_->setTextColor(textColor);
    field_->setBackgroundBrush(std::nullopt);
    field_->setText(Utf16ToUtf8(text_));
    field_->selectAll();
    field_->show();
    // 0 keeps the field's own limit.
    if (maxLength != 0) {
        field_->setMaxLength(maxLength);
    }
    if (numeric && filterKeys) {
        // In the field rather than on its key messages, so that a paste is filtered as typing.
        field_->setCharFilter([this](char32_t ch) { return Accepts(ch); });
    }
    // Set before the focus moves in, so a later loss of focus ends this edit.
    active_ = true;
    activate();
    field_->setFocus();
    // The caret at the end, the whole text still selected.
    field_->setSelection(0, -1);
}

void CRename::CloseField() {
    if (!field_) {
        return;
    }
    std::unique_ptr<ui::EditField> field = std::move(field_);
    field->destroyWindow();
}

void CRename::EndEdit(bool confirmed) {
    if (!active_) {
        return;
    }
    std::u16string typed;
    if (confirmed && field_) {
        // A confirmed edit reads at most kMaxRead UTF-16 units; a cancelled one reads nothing.
        typed = Utf8ToUtf16(field_->text());
        if (typed.size() > kMaxRead) {
            typed.resize(kMaxRead);
        }
    }
    // Cleared before the field closes, so its focus loss posts no second end.
    active_ = false;
    CloseField();
    invalidate();
    // Example: with maxValue 255, "300" becomes "255"; with minValue 1, "abc" reads as 0 and
    // becomes "1". A value in range keeps its typing, so "007" stays.
    if (confirmed && numeric) {
        const long long n = decimalValue(Utf16ToUtf8(typed));
        if (n > maxValue) {
            typed = Utf8ToUtf16(std::to_string(maxValue));
        } else if (n < minValue) {
            typed = Utf8ToUtf16(std::to_string(minValue));
        }
    }
    // Typing copies each change into the text as it happens; a cancelled edit leaves the text
    // as it was before.
    text_ = confirmed ? std::move(typed) : before_;
    if (ui::Window* to = Receiver()) {
        to->post(WM_EDIT_DONE, ui::WParam(handle().value()), confirmed ? 0 : -1);
    }
}

bool CRename::Accepts(char32_t ch) const {
    if ((ch >= U'0' && ch <= U'9') || ch == 8 || ch == 16) {
        return true;
    }
    const std::string current = field_ ? field_->text() : std::string{};
    if (ch == U'.') {
        return current.find('.') == std::string::npos;
    }
    if (ch == U'-') {
        // A minus only into an empty or wholly selected field, so it can stand only first.
        const auto [start, end] = field_ ? field_->selection() : std::pair{0, 0};
        return current.empty() || (start == 0 && end == field_->length());
    }
    return false;
}

bool CRename::preTranslateMessage(ui::Window& target, ui::MessageId id, ui::WParam wParam,
                                  ui::LParam lParam) {
    if (field_ && &target == field_.get() && active_) {
        if (id == ui::msg::KeyDown &&
            (wParam == display::key::Return || wParam == display::key::Escape)) {
            // Enter gives 1 (confirm) and Escape 0 (cancel); returning true keeps the key from the
            // field.
            post(kEndMessage, wParam == display::key::Return ? 1 : 0, edit_);
            return true;
        }
    }
    return ui::Dialog::preTranslateMessage(target, id, wParam, lParam);
}

void CRename::onCommand(int id, int code, ui::WindowHandle control) {
    if (!field_ || control != field_->handle()) {
        ui::Dialog::onCommand(id, code, control);
        return;
    }
    if (code == ui::notify::EditKillFocus && active_) {
        // Losing the focus confirms; the active_ check keeps a field being closed by EndEdit or
        // BeginEdit from posting another end.
        post(kEndMessage, 1, edit_);
        return;
    }
    if (code == ui::notify::EditChange) {
        text_ = Utf8ToUtf16(field_->text());
        if (ui::Window* to = Receiver()) {
            // The notification is passed on with the editor's handle in place of the field's, so
            // the receiver sees the editor as the control.
            to->send(ui::msg::Command, ui::makeWParam(id, code), ui::handleParam(handle()));
        }
    }
}

ui::LResult CRename::windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) {
    if (id == kEndMessage) {
        // Ends from earlier edits carry an older number and are dropped.
        if (int(lParam) == edit_) {
            EndEdit(wParam != 0);
        }
        return 0;
    }
    return ui::Dialog::windowProc(id, wParam, lParam);
}

void CRename::paint(gfx::Painter& painter) {
    // The cropped picture when one was set, else the plain colour.
    if (backBrush_) {
        painter.copy(*backBrush_, {0, 0});
    } else {
        painter.fill(clientRect(), backColor);
    }
}

void CRename::onDestroy() {
    // Closing the editor ends an edit without a word to the owner.
    active_ = false;
    CloseField();
    ui::Dialog::onDestroy();
}

} // namespace lumetta
