#pragma once

#include "lighting/model/Color.h"

#include <string>

namespace lumetta {

// The hover text of a lit key: "R:%d,G:%d,B:%d" of its colour.
std::u16string keyHint(Color color);

} // namespace lumetta
