#pragma once

#include "platform/core/Message.h"

namespace lumetta {

// Save to the keyboard: lParam 0 all six profiles, 1 the current one.
inline constexpr core::MessageId WM_SAVE_TO_DEVICE = 1274;
// The read has finished: lParam -1 all profiles, else the profile read after a reset.
inline constexpr core::MessageId WM_LOAD_DONE = 1279;
// wParam the sending window's handle value, lParam the profile.
inline constexpr core::MessageId WM_PROFILE_CHANGED = 2926;
// wParam the profile page's handle value, lParam the profile to reset.
inline constexpr core::MessageId WM_PROFILE_RESET = 2927;

} // namespace lumetta
