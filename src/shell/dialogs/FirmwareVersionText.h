#pragma once

#include "device/channel/CommandCatalogue.h"

#include <string>

namespace lumetta {

// The text of a keyboard's version record as the configurator shows it: the UTF-16 text after
// the u32 length field, up to its first zero character. The length field is not trusted. An
// erased character (0xFFFF) ends the text as well, so an erased record shows as empty rather than
// as a row of unprintable characters.
std::u16string firmwareVersionText(const FirmwareRecordBlock& record);

} // namespace lumetta
