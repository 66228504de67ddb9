/*
 * Wraps the build-generated resource table as a span and finds entries in it by type and number
 * through the platform's embedded-resource lookup.
 */
#include "skin/resources/ConfiguratorResources.h"

#include "skin/resources/ConfiguratorResourceTable.h"

namespace lumetta {

std::span<const std::uint8_t> findConfiguratorResource(std::string_view type, int id) {
    return os::findEmbeddedResource(configuratorResources(), type, id);
}

std::span<const ConfiguratorResource> configuratorResources() {
    return {configurator_detail::kConfiguratorResources,
            configurator_detail::kConfiguratorResourceCount};
}

} // namespace lumetta
