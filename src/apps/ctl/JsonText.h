#pragma once

#include <string>
#include <string_view>

namespace lumetta::ctl {

// `text` as a JSON string, quotes included: quotes, backslashes and control characters escaped,
// and every byte that is not part of well-formed UTF-8 (a keyboard's model text is whatever the
// keyboard sends) replaced by U+FFFD, so that the document stays valid whatever it carries.
std::string jsonString(std::string_view text);

} // namespace lumetta::ctl
