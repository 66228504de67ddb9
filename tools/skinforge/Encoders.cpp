/*
 * Turns finished pixel data into the exact bytes of the skin's files: JPEG through libjpeg's
 * memory destination, BMP headers and rows built by hand, a rounded-corner inside/outside mask,
 * and UTF-8 text re-encoded as UTF-16LE. Every multi-byte header field goes through put16 and
 * put32, which write the least significant byte first, as BMP needs. roundedMask's output is
 * exactly the input encodeMaskBmp reads: one byte per pixel, rows from the top.
 */
#include "Encoders.h"

#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace skinforge {
namespace {

// Little-endian: put32(out, 0x12345678) appends 78 56 34 12, low half first through two put16
// calls; put16 keeps only the low 16 bits of v.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

} // namespace

std::vector<std::uint8_t> encodeJpeg(const std::vector<std::uint8_t>& rgb, int width, int height) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With buffer null, jpeg_mem_dest allocates the output itself and sets buffer and size when
    // compression ends; the bytes are copied out before the library state is destroyed, and the
    // buffer is released with free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kJpegQuality, TRUE);
    // Must come after jpeg_set_defaults, which gives the luminance component 2x2 sampling; factor
    // 1 on every component keeps colour at full resolution.
    for (int i = 0; i < info.num_components; ++i) {
        info.comp_info[i].h_samp_factor = 1;
        info.comp_info[i].v_samp_factor = 1;
    }
    info.dct_method = JDCT_ISLOW;
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    // Rows are width*3 bytes with no padding, so row n starts n*width*3 bytes in: width 100 puts
    // row 2 at byte 600. JSAMPROW is a non-const pointer, hence the cast.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(rgb.data() + std::size_t(info.next_scanline) * width * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

std::vector<std::uint8_t> roundedMask(int width, int height, double radius) {
    // Clamped to half the smaller side so that opposite corners cannot overlap: a 40x20 mask with
    // radius 15 uses 10.
    radius = std::min({radius, width / 2.0, height / 2.0});
    std::vector<std::uint8_t> inside(std::size_t(width) * height, 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double px = x + 0.5;
            double py = y + 0.5;
            // The nearest corner's centre; only pixels beyond it on both axes can be cut.
            double cx = px < radius ? radius : (px > width - radius ? width - radius : px);
            double cy = py < radius ? radius : (py > height - radius ? height - radius : py);
            double dx = px - cx;
            double dy = py - cy;
            // A pixel is cut when its centre lies farther than radius from the corner centre: with
            // radius 10, pixel (0,0) has centre (0.5,0.5), 9.5 from (10,10) on each axis, distance
            // squared 180.5 > 100, so outside; pixel (3,3) gives 84.5 and stays inside.
            if (dx * dx + dy * dy > radius * radius) {
                inside[std::size_t(y) * width + x] = 0;
            }
        }
    }
    return inside;
}

std::vector<std::uint8_t> encodeMaskBmp(const std::vector<std::uint8_t>& inside, int width,
                                        int height) {
    // 1-bit rows are padded to whole 32-bit words: width 100 needs 13 bytes, rounded up to 16.
    // Pixel data starts after the 14-byte file header, the 40-byte information header and a
    // two-entry palette of 4 bytes each.
    const std::uint32_t stride = ((std::uint32_t(width) + 31) / 32) * 4;
    const std::uint32_t pixelOffset = 14 + 40 + 2 * 4;
    const std::uint32_t imageSize = stride * std::uint32_t(height);
    std::vector<std::uint8_t> out;
    out.reserve(pixelOffset + imageSize);
    out.push_back('B');
    out.push_back('M');
    put32(out, pixelOffset + imageSize);
    put32(out, 0);
    put32(out, pixelOffset);
    put32(out, 40); // information header
    put32(out, std::uint32_t(width));
    put32(out, std::uint32_t(height)); // positive: rows from the bottom
    put16(out, 1);
    put16(out, 1); // bits per pixel
    put32(out, 0); // no compression
    put32(out, imageSize);
    put32(out, 2835); // 72 dots per inch, as pixels per metre
    put32(out, 2835);
    put32(out, 2);
    put32(out, 2);
    // Palette entries are stored blue, green, red, reserved; written little-endian, 0x00FFFFFF
    // becomes FF FF FF 00.
    put32(out, 0x00000000); // index 0: black, inside
    put32(out, 0x00FFFFFF); // index 1: white, outside
    for (int y = height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(stride, 0);
        for (int x = 0; x < width; ++x) {
            if (inside[std::size_t(y) * width + x] == 0) {
                // Outside pixels set their bit, most significant first: x = 9 sets 0x40 in byte 1;
                // inside pixels keep 0, the black entry.
                row[std::size_t(x) / 8] |= std::uint8_t(0x80 >> (x % 8));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

std::vector<std::uint8_t> encodeRgbBmp(const std::vector<std::uint8_t>& rgb, int width,
                                       int height) {
    // 24-bit rows are padded to a multiple of 4 bytes: width 101 gives 303, rounded up to 304.
    // There is no palette, so the colour counts are 0.
    const std::uint32_t stride = (std::uint32_t(width) * 3 + 3) / 4 * 4;
    const std::uint32_t pixelOffset = 14 + 40;
    const std::uint32_t imageSize = stride * std::uint32_t(height);
    std::vector<std::uint8_t> out;
    out.reserve(pixelOffset + imageSize);
    out.push_back('B');
    out.push_back('M');
    put32(out, pixelOffset + imageSize);
    put32(out, 0);
    put32(out, pixelOffset);
    put32(out, 40);
    put32(out, std::uint32_t(width));
    put32(out, std::uint32_t(height));
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, imageSize);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(stride, 0);
        for (int x = 0; x < width; ++x) {
            const std::size_t at = (std::size_t(y) * width + x) * 3;
            row[std::size_t(x) * 3] = rgb[at + 2]; // stored blue, green, red
            row[std::size_t(x) * 3 + 1] = rgb[at + 1];
            row[std::size_t(x) * 3 + 2] = rgb[at];
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

bool encodeUtf16Le(const std::string& utf8, std::vector<std::uint8_t>& out) {
    out = {0xFF, 0xFE};
    std::size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = utf8[i];
        // The number of continuation bytes comes from the lead byte's high bits: 110xxxxx one,
        // 1110xxxx two, 11110xxx three; a stray continuation byte or F8 to FF gives -1 and is
        // rejected.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0) {
            return false;
        }
        // 0x3F >> extra keeps the lead byte's payload bits: 5 for two-byte forms, 4 for three, 3
        // for four.
        std::uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= utf8.size()) {
                return false;
            }
            unsigned char next = utf8[i + k];
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        static const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms (C1 81 yields 0x41, below 0x80), values past U+10FFFF and the
        // surrogate range. After any false, out keeps the mark and the units written so far.
        if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        if (cp >= 0x10000) {
            // Above the basic plane a surrogate pair is written: U+1F600 less 0x10000 is 0xF600,
            // high unit 0xD800|0x3D = 0xD83D, low unit 0xDC00|0x200 = 0xDE00.
            cp -= 0x10000;
            put16(out, 0xD800 | (cp >> 10));
            put16(out, 0xDC00 | (cp & 0x3FF));
        } else {
            put16(out, cp);
        }
        i += std::size_t(extra) + 1;
    }
    return true;
}

} // namespace skinforge
