#pragma once

// Every window message number the updater uses, by the constants that define them. A new message
// belongs in this list; the test beside the program's tests then tells whether its number is
// free.

#include "device/channel/DeviceMessages.h"
#include "platform/core/MessageNumber.h"
#include "platform/ui/WindowMessageNumbers.h"
#include "skin/widgets/SkinMessages.h"
#include "skin/widgets/WidgetMessages.h"
#include "updater/app/CReflasherDlg.h"
#include "updater/flash/UpdaterMessages.h"

namespace lumetta::reflasher {

// The user-interface layer's window messages lie below core::msg::FirstUser; these at or above
// it.
inline constexpr core::MessageNumber kOwnMessageNumbers[] = {
    // Skinned buttons to their parent.
    {"WM_BUTTON_LEFT_DOWN", WM_BUTTON_LEFT_DOWN},
    {"WM_BUTTON_RIGHT", WM_BUTTON_RIGHT},
    // The rest of the widget set the updater links: it shows none of these widgets today, but
    // one it shows later reports to the dialog under these numbers.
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
    // The HID layer to the updater channels, the channels and the flashing thread to the dialog.
    {"WM_HID_MONITOR", WM_HID_MONITOR},
    {"WM_CHANNEL_STATE", flash::WM_CHANNEL_STATE},
    {"WM_UPDATER_EXIT", flash::WM_UPDATER_EXIT},
    {"WM_FLASH_PROGRESS", flash::WM_FLASH_PROGRESS},
    {"WM_FLASH_FINISHED", flash::WM_FLASH_FINISHED},
    // The dialog to itself.
    {"CReflasherDlg::WM_SHOW_PENDING", CReflasherDlg::WM_SHOW_PENDING},
};

// The channels' state and the list menu's double click share 21505: the updater's dialog shows
// no list menu, so it reads 21505 as the channel state only. A list menu in that dialog needs a
// number of its own first.
inline constexpr core::SharedMessageNumber kSharedMessageNumbers[] = {
    {"WM_CHANNEL_STATE", "WM_MENU_DBLCLK"},
};

} // namespace lumetta::reflasher
