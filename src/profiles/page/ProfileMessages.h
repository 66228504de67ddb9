#pragma once

#include "platform/core/Message.h"

namespace lumetta {

// The profile shown changed; wParam the sending window's handle value, lParam the profile.
inline constexpr core::MessageId WM_PROFILE_CHANGED = 2926;
// Reset a profile to its defaults; wParam the profile page's handle value, lParam the profile.
inline constexpr core::MessageId WM_PROFILE_RESET = 2927;

} // namespace lumetta
