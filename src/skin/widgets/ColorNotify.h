#pragma once

#include "platform/core/Message.h"
#include "platform/gfx/Color.h"

namespace lumetta {

// Sent by pointer with WM_COLOR_CHANGED; lives only for the send.
struct ColorNotify {
    core::WindowHandle sender;
    int id = 0;
    // The new colour (0x00BBGGRR); from a component slider, its new value.
    gfx::SysColor color = 0;
};

} // namespace lumetta
