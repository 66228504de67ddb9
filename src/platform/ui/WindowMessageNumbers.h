#pragma once

#include "platform/core/MessageNumber.h"
#include "platform/ui/Messages.h"

namespace lumetta::ui {

// The window messages of the user-interface layer, all below core::msg::FirstUser, for the
// programs' lists of the numbers they use. A message added to msg:: belongs here too.
inline constexpr core::MessageNumber kWindowMessageNumbers[] = {
    {"msg::Timer", msg::Timer},
    {"msg::Destroy", msg::Destroy},
    {"msg::Move", msg::Move},
    {"msg::Size", msg::Size},
    {"msg::Activate", msg::Activate},
    {"msg::SetFocus", msg::SetFocus},
    {"msg::KillFocus", msg::KillFocus},
    {"msg::Enable", msg::Enable},
    {"msg::Close", msg::Close},
    {"msg::ShowWindow", msg::ShowWindow},
    {"msg::NcLButtonDown", msg::NcLButtonDown},
    {"msg::KeyDown", msg::KeyDown},
    {"msg::KeyUp", msg::KeyUp},
    {"msg::Char", msg::Char},
    {"msg::InitDialog", msg::InitDialog},
    {"msg::Command", msg::Command},
    {"msg::SysCommand", msg::SysCommand},
    {"msg::HScroll", msg::HScroll},
    {"msg::VScroll", msg::VScroll},
    {"msg::MouseMove", msg::MouseMove},
    {"msg::LButtonDown", msg::LButtonDown},
    {"msg::LButtonUp", msg::LButtonUp},
    {"msg::LButtonDblClk", msg::LButtonDblClk},
    {"msg::RButtonDown", msg::RButtonDown},
    {"msg::RButtonUp", msg::RButtonUp},
    {"msg::RButtonDblClk", msg::RButtonDblClk},
    {"msg::MButtonDown", msg::MButtonDown},
    {"msg::MButtonUp", msg::MButtonUp},
    {"msg::MButtonDblClk", msg::MButtonDblClk},
    {"msg::MouseWheel", msg::MouseWheel},
    {"msg::CaptureChanged", msg::CaptureChanged},
    {"msg::MouseLeave", msg::MouseLeave},
};

} // namespace lumetta::ui
