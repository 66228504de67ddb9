/*
 * Finds how many bytes at the start of a package source belong to an ELF file. The result is the
 * furthest end among the ELF header, both header tables, every segment's file bytes, and every
 * section except SHT_NOBITS ones. It returns nothing when the identification bytes are not ELF,
 * and the whole size when the header itself is cut short. Fields are read in the file's byte order
 * through Fields, at per-class offsets from Layout. Ends are summed with saturation, and a table
 * that is too large or out of range is not read, though its claimed extent still counts.
 */
#include "updater/package/ElfImageEnd.h"

#include "updater/package/FirmwarePackage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace lumetta {

namespace {

// Class and data values are the ELF identification bytes 4 and 5; SECTION_NOBITS is the section
// type that takes no file space.
constexpr std::uint8_t CLASS_32 = 1;
constexpr std::uint8_t CLASS_64 = 2;
constexpr std::uint8_t DATA_LITTLE = 1;
constexpr std::uint8_t DATA_BIG = 2;
constexpr std::uint32_t SECTION_NOBITS = 8;
// Header tables larger than this are not believed; no real program has tables near it.
constexpr std::uint64_t MOST_TABLE_BYTES = 16u * 1024 * 1024;

class Fields {
public:
    Fields(std::span<const std::uint8_t> bytes, bool little) : bytes_(bytes), little_(little) {}
    // Assembles width bytes starting at offset, the last byte first when little-endian: bytes 34
    // 12 with width 2 give 0x1234 little-endian and 0x3412 big-endian.
    std::uint64_t at(std::size_t offset, int width) const {
        std::uint64_t value = 0;
        for (int i = 0; i < width; ++i) {
            const std::size_t index = little_ ? offset + width - 1 - i : offset + i;
            value = value << 8 | bytes_[index];
        }
        return value;
    }

private:
    std::span<const std::uint8_t> bytes_;
    bool little_;
};

// Offsets of the fields used, for the two classes.
struct Layout {
    std::size_t headerSize;
    int word; // width of addresses and offsets
    std::size_t phoff, shoff, phentsize, phnum, shentsize, shnum;
    std::size_t pOffset, pFilesz;
    std::size_t shType, shOffset, shSize;
};

// ELF field offsets, e.g. e_phoff at 28 in 32-bit files and at 32 in 64-bit ones; the last five
// are p_offset and p_filesz within a program header, and sh_type, sh_offset and sh_size within a
// section header.
constexpr Layout kLayout32{52, 4, 28, 32, 42, 44, 46, 48, 4, 16, 4, 16, 20};
constexpr Layout kLayout64{64, 8, 32, 40, 54, 56, 58, 60, 8, 32, 4, 24, 32};

std::optional<std::vector<std::uint8_t>> readTable(const PackageSource& source,
                                                   std::uint64_t offset, std::uint64_t count,
                                                   std::uint64_t entrySize) {
    const std::uint64_t bytes = count * entrySize;
    // Refuses tables over 16 MiB or reaching past the source. The test is written as bytes > size
    // - offset, after offset is checked, so the test itself cannot wrap.
    if (bytes > MOST_TABLE_BYTES || offset > source.size() || bytes > source.size() - offset) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> table(bytes);
    if (!source.readAt(offset, table)) {
        return std::nullopt;
    }
    return table;
}

// A hostile header must not wrap an end around to a small number.
std::uint64_t sum(std::uint64_t a, std::uint64_t b) {
    // For example, UINT64_MAX - 10 plus 20 gives UINT64_MAX instead of 9.
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

} // namespace

std::optional<std::uint64_t> elfImageEnd(const PackageSource& source) {
    std::array<std::uint8_t, 64> header{};
    // Only the 16 identification bytes are read first, because the header's length depends on the
    // class byte.
    if (source.size() < 16 || !source.readAt(0, std::span(header).first(16))) {
        return std::nullopt;
    }
    if (header[0] != 0x7F || header[1] != 'E' || header[2] != 'L' || header[3] != 'F') {
        return std::nullopt;
    }
    const std::uint8_t elfClass = header[4];
    const std::uint8_t data = header[5];
    if ((elfClass != CLASS_32 && elfClass != CLASS_64) ||
        (data != DATA_LITTLE && data != DATA_BIG)) {
        return std::nullopt;
    }
    const Layout& l = elfClass == CLASS_64 ? kLayout64 : kLayout32;
    // A file that claims to be ELF but is cut inside its own header is all program.
    if (source.size() < l.headerSize || !source.readAt(0, std::span(header).first(l.headerSize))) {
        return source.size();
    }
    const Fields h(header, data == DATA_LITTLE);
    const std::uint64_t phoff = h.at(l.phoff, l.word);
    const std::uint64_t shoff = h.at(l.shoff, l.word);
    const std::uint64_t phentsize = h.at(l.phentsize, 2);
    const std::uint64_t phnum = h.at(l.phnum, 2);
    const std::uint64_t shentsize = h.at(l.shentsize, 2);
    const std::uint64_t shnum = h.at(l.shnum, 2);

    // The header itself is the smallest end possible.
    std::uint64_t end = l.headerSize;
    if (phnum != 0) {
        // The table's claimed extent counts even when the table cannot be read.
        end = std::max(end, sum(phoff, phnum * phentsize));
        if (const auto table = readTable(source, phoff, phnum, phentsize);
            table && phentsize >= l.pFilesz + l.word) {
            const Fields p(*table, data == DATA_LITTLE);
            for (std::uint64_t i = 0; i < phnum; ++i) {
                const std::size_t base = i * phentsize;
                end = std::max(end,
                               sum(p.at(base + l.pOffset, l.word), p.at(base + l.pFilesz, l.word)));
            }
        }
    }
    if (shnum != 0) {
        end = std::max(end, sum(shoff, shnum * shentsize));
        if (const auto table = readTable(source, shoff, shnum, shentsize);
            table && shentsize >= l.shSize + l.word) {
            const Fields s(*table, data == DATA_LITTLE);
            for (std::uint64_t i = 0; i < shnum; ++i) {
                const std::size_t base = i * shentsize;
                // SHT_NOBITS sections, such as .bss, occupy no file bytes, so their size would
                // place the end too far.
                if (s.at(base + l.shType, 4) == SECTION_NOBITS) {
                    continue;
                }
                end = std::max(end,
                               sum(s.at(base + l.shOffset, l.word), s.at(base + l.shSize, l.word)));
            }
        }
    }
    return end;
}

} // namespace lumetta
