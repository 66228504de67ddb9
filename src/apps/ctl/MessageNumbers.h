#pragma once

// Every window message number lumetta-ctl uses, by the constants that define them: it has no
// windows on screen, only the hidden ones of the message core that the HID layer and the
// channels talk to. A new message belongs in this list; the test beside the program's tests then
// tells whether its number is free.

#include "device/channel/DeviceMessages.h"
#include "platform/core/MessageNumber.h"

namespace lumetta::ctl {

// The message core's own messages, below core::msg::FirstUser.
inline constexpr core::MessageNumber kCoreMessageNumbers[] = {
    {"msg::Timer", core::msg::Timer},
};

// The HID layer to the channels, the channels to the link's owner window.
inline constexpr core::MessageNumber kOwnMessageNumbers[] = {
    {"WM_HID_MONITOR", WM_HID_MONITOR},
    {"WM_DEVICE_PLUG", WM_DEVICE_PLUG},
    {"WM_DEVICE_EVENT", WM_DEVICE_EVENT},
};

} // namespace lumetta::ctl
