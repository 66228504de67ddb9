#pragma once

#include "platform/gfx/Font.h"

#include <thread>
#include <vector>

namespace lumetta::gfx {

// Starts the text machinery on a thread of its own: fontconfig's configuration and caches, the
// font map, and the given faces with a line laid out in each. A program starts it first thing, so
// that this runs while it opens its display and reads its pictures; text used before it is done
// waits for it. The thread is joined when the object goes.
class TextWarmUp {
public:
    explicit TextWarmUp(std::vector<FontSpec> faces = {FontSpec{}});
    ~TextWarmUp();
    TextWarmUp(const TextWarmUp&) = delete;
    TextWarmUp& operator=(const TextWarmUp&) = delete;

private:
    std::thread thread_;
};

} // namespace lumetta::gfx
