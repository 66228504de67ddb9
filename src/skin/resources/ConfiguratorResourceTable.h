// Private to the resources library: the table the build generates from skinforge's output.
#pragma once

#include "skin/resources/ConfiguratorResources.h"

#include <cstddef>

namespace lumetta::configurator_detail {

extern const ConfiguratorResource kConfiguratorResources[];
extern const std::size_t kConfiguratorResourceCount;

} // namespace lumetta::configurator_detail
