/*
 * Runs the warm-up on a thread of its own, which takes the face list by move, fetches each face
 * from the shared text engine and measures one sample line with it; the destructor joins it.
 */
#include "platform/gfx/TextWarmUp.h"

#include "platform/gfx/TextEngine.h"

namespace lumetta::gfx {

TextWarmUp::TextWarmUp(std::vector<FontSpec> faces)
    : thread_([faces = std::move(faces)] {
          detail::TextEngine& engine = detail::TextEngine::instance();
          for (const FontSpec& face : faces) {
              const auto font = engine.font(face);
              engine.measure(*font, "Lumetta 0123456789", 0, 0, TextFormat{});
          }
      }) {}

TextWarmUp::~TextWarmUp() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

} // namespace lumetta::gfx
