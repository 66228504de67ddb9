#pragma once

#include <string_view>

namespace lumetta::os {

// The debugger output of a desktop program: standard error, one write per call so that lines of
// several threads do not interleave, but only when asked for, by enableDebugOutput() (a program's
// debug switch) or by the environment variable LUMETTA_DEBUG_OUTPUT set to anything but "" and
// "0". Otherwise the text is dropped, so that scripts see only a program's own output.
void debugOutput(std::string_view text);

void enableDebugOutput(bool on = true);
bool debugOutputEnabled();

// Standard error in the same way, always: for what a program has to tell its user.
void writeStandardError(std::string_view text);

} // namespace lumetta::os
