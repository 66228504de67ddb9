#include "skin/resources/ConfiguratorResources.h"

#include "skin/resources/ConfiguratorResourceTable.h"

namespace lumetta {
namespace {

bool sameType(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

std::span<const std::uint8_t> findConfiguratorResource(std::string_view type, int id) {
    for (const ConfiguratorResource& r : configuratorResources()) {
        if (r.id == id && sameType(r.type, type)) {
            return r.bytes;
        }
    }
    return {};
}

std::span<const ConfiguratorResource> configuratorResources() {
    return {configurator_detail::kConfiguratorResources,
            configurator_detail::kConfiguratorResourceCount};
}

} // namespace lumetta
