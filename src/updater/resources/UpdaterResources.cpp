/*
 * Looks resources up in the table compiled into the program, handing the type and number to the
 * platform search over that table.
 */
#include "updater/resources/UpdaterResources.h"

#include "updater/resources/ResourceTable.h"

namespace lumetta {

std::span<const std::uint8_t> findResource(std::string_view type, int id) {
    return os::findEmbeddedResource(embeddedResources(), type, id);
}

std::span<const EmbeddedResource> embeddedResources() {
    return {detail::kEmbeddedResources, detail::kEmbeddedResourceCount};
}

} // namespace lumetta
