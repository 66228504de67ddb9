#pragma once

// The messages the main window handles besides the channels' own: WM_SAVE_TO_DEVICE (lParam 0
// all six profiles, 1 the current one) and WM_LOAD_DONE (lParam -1 all profiles, else the one
// read after a reset) come from the widgets' numbers, WM_PROFILE_CHANGED and WM_PROFILE_RESET
// from the profile page's.
#include "profiles/page/ProfileMessages.h"
#include "skin/widgets/WidgetMessages.h"

#include "platform/core/Message.h"

namespace lumetta {

// A termination signal reached the configurator (wParam: the signal): it ends in order.
inline constexpr core::MessageId WM_END_REQUESTED = core::msg::FirstUser + 0x7F2;

} // namespace lumetta
