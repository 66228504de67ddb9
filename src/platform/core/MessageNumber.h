#pragma once

#include "platform/core/Message.h"

#include <string_view>

namespace lumetta::core {

// One message number a program uses, under the name its code gives it. Each program lists every
// number its windows exchange, so that a test finds two messages given one number by accident.
struct MessageNumber {
    std::string_view name;
    MessageId id = 0;
};

// Two listed messages that share a number on purpose: no window gets both, or every window that
// gets both handles them alike.
struct SharedMessageNumber {
    std::string_view first;
    std::string_view second;
};

} // namespace lumetta::core
