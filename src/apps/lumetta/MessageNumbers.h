#pragma once

// Every window message number the configurator uses, by the constants that define them. A new
// message belongs in this list; the test beside the program's tests then tells whether its number
// is free.

#include "device/channel/DeviceMessages.h"
#include "lighting/pages/CSubDlg.h"
#include "platform/core/MessageNumber.h"
#include "platform/filedialogs/BuiltInFileDialog.h"
#include "platform/filedialogs/ModalTask.h"
#include "platform/ui/WindowMessageNumbers.h"
#include "shell/startup/CompanionNotice.h"
#include "shell/window/ShellMessages.h"
#include "skin/widgets/CBtnMenu.h"
#include "skin/widgets/CRename.h"
#include "skin/widgets/SkinMessages.h"
#include "skin/widgets/WidgetMessages.h"

namespace lumetta::configurator {

// The user-interface layer's window messages lie below core::msg::FirstUser; these at or above
// it.
inline constexpr core::MessageNumber kOwnMessageNumbers[] = {
    // The file dialogs, each to a window of its own.
    {"BuiltInFileDialog::kFocusField", filedialogs::BuiltInFileDialog::kFocusField},
    {"filedialogs::kTaskFinished", filedialogs::kTaskFinished},
    // Skinned buttons to their parent.
    {"WM_BUTTON_LEFT_DOWN", WM_BUTTON_LEFT_DOWN},
    {"WM_BUTTON_RIGHT", WM_BUTTON_RIGHT},
    // The widget set to its owners, and to itself.
    {"WM_SLIDER_MOVED", WM_SLIDER_MOVED},
    {"WM_LOAD_DONE", WM_LOAD_DONE},
    {"WM_MENU_SELECT", WM_MENU_SELECT},
    {"WM_EDIT_DONE", WM_EDIT_DONE},
    {"WM_COLOR_CHANGED", WM_COLOR_CHANGED},
    {"WM_SAVE_TO_DEVICE", WM_SAVE_TO_DEVICE},
    {"WM_MENU_DBLCLK", WM_MENU_DBLCLK},
    {"WM_MENU_RCLICK", WM_MENU_RCLICK},
    {"WM_MENU_SCROLLED", WM_MENU_SCROLLED},
    {"WM_MENU_HOVER", WM_MENU_HOVER},
    {"CRename::kEndMessage", CRename::kEndMessage},
    {"CBtnMenu::kCheckClose", CBtnMenu::kCheckClose},
    // The effect pages to the LED page and the multi-layer page.
    {"WM_EFFECT_CHANGED", WM_EFFECT_CHANGED},
    // The HID layer to the channels, the channels to the main window.
    {"WM_HID_MONITOR", WM_HID_MONITOR},
    {"WM_DEVICE_PLUG", WM_DEVICE_PLUG},
    {"WM_DEVICE_EVENT", WM_DEVICE_EVENT},
    // The pages to the main window.
    {"WM_PROFILE_CHANGED", WM_PROFILE_CHANGED},
    {"WM_PROFILE_RESET", WM_PROFILE_RESET},
    // A termination signal to the main window.
    {"WM_END_REQUESTED", WM_END_REQUESTED},
    // To the outside companion program.
    {"WM_CONFIGURATOR_RUNNING", WM_CONFIGURATOR_RUNNING},
};

// The list menu's right click and the effect pages' notice share 21506: the LED page and the
// multi-layer page handle both alike, without reading their parameters.
inline constexpr core::SharedMessageNumber kSharedMessageNumbers[] = {
    {"WM_MENU_RCLICK", "WM_EFFECT_CHANGED"},
};

} // namespace lumetta::configurator
