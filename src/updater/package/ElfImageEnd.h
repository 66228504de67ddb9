#pragma once

#include <cstdint>
#include <optional>

namespace lumetta {

class PackageSource;

// Where a program file's own ELF image ends, computed from its headers: the furthest end of the
// header tables, of every segment's file bytes and of every section that occupies file bytes.
// Nothing when the file does not start as an ELF file (a package written on its own). A package
// that starts before this end would borrow bytes of the program.
std::optional<std::uint64_t> elfImageEnd(const PackageSource& source);

} // namespace lumetta
