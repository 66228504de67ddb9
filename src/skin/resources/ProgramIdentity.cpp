/*
 * Decodes the built-in program icon resource into one picture per contained size.
 */
#include "skin/resources/ProgramIdentity.h"

#include "platform/gfx/Picture.h"
#include "skin/resources/ConfiguratorResources.h"

namespace lumetta {

std::vector<gfx::Surface> programIconPictures() {
    return gfx::loadIconPictures(findConfiguratorResource("ICO", configurator_res::kProgramIcon));
}

} // namespace lumetta
