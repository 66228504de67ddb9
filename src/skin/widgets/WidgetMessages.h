#pragma once

#include "platform/ui/Messages.h"

namespace lumetta {

// What the lists, sliders, colour pickers, editor and loading windows tell their owners. The
// numbers are fixed: pages and the main window match on them.
inline constexpr ui::MessageId WM_SLIDER_MOVED = 1136;  // wParam: position; lParam: slider id
inline constexpr ui::MessageId WM_LOAD_DONE = 1279;     // wParam: 0; lParam: profile index
inline constexpr ui::MessageId WM_MENU_SELECT = 1281;   // see CBtnMenu
inline constexpr ui::MessageId WM_EDIT_DONE = 1283;     // wParam: the editor; lParam: 0 or -1
inline constexpr ui::MessageId WM_COLOR_CHANGED = 1294; // wParam: control id; lParam: ColorNotify*
inline constexpr ui::MessageId WM_SAVE_TO_DEVICE = 1274;
inline constexpr ui::MessageId WM_MENU_DBLCLK = 21505;
inline constexpr ui::MessageId WM_MENU_RCLICK = 21506;
inline constexpr ui::MessageId WM_MENU_SCROLLED = 21507;
inline constexpr ui::MessageId WM_MENU_HOVER = 21508;

} // namespace lumetta
