// Reading a PNG picture in bands. See pngrows.hpp.
//
// libpng reports errors by longjmp back to the setjmp below. Only libpng's
// own frames lie between the two: the callers' code runs between calls to
// png_read_rows, never inside one, so no destructor is skipped. What changes
// after the setjmp lives in `reader`, whose address libpng holds, so it is
// in memory and not in registers the jump would roll back.
#include "pngrows.hpp"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Rows per band: a quarter of a megabyte at 1920 pixels a row.
constexpr unsigned bandRows = 32;

struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* file = nullptr;
    std::vector<png_byte> pixels;  // one band
    std::vector<png_bytep> rows;
    char message[256] = "";
    ~Reader() {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file) std::fclose(file);
    }
};

void onError(png_structp png, png_const_charp text) {
    auto* reader = static_cast<Reader*>(png_get_error_ptr(png));
    std::snprintf(reader->message, sizeof reader->message, "%s", text);
    png_longjmp(png, 1);
}

// A warning (an odd ancillary chunk, say) does not stop the picture.
void onWarning(png_structp, png_const_charp) {}

}  // namespace

bool readPngBands(const std::string& path, const PngBands& to, std::string& error) {
    Reader reader;
    reader.file = std::fopen(path.c_str(), "rb");
    if (!reader.file) {
        error = "cannot open it";
        return false;
    }
    png_byte signature[8];
    if (std::fread(signature, 1, sizeof signature, reader.file) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0) {
        error = "not a PNG picture";
        return false;
    }
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, onError, onWarning);
    if (reader.png) reader.info = png_create_info_struct(reader.png);
    if (!reader.png || !reader.info) {
        error = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(reader.png))) {
        error = reader.message;
        return false;
    }
    png_init_io(reader.png, reader.file);
    png_set_sig_bytes(reader.png, sizeof signature);
    png_read_info(reader.png, reader.info);

    if (png_get_interlace_type(reader.png, reader.info) != PNG_INTERLACE_NONE) {
        error = "interlaced";
        return false;
    }
    // Whatever the file holds, 8-bit RGBA comes out: palettes and low bit
    // depths expanded, transparency made alpha, 16 bits cut to their high
    // byte, grey made colour, and opaque alpha added where there is none.
    png_set_expand(reader.png);
    png_set_strip_16(reader.png);
    png_set_gray_to_rgb(reader.png);
    png_set_add_alpha(reader.png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(reader.png, reader.info);

    const png_uint_32 width = png_get_image_width(reader.png, reader.info);
    const png_uint_32 height = png_get_image_height(reader.png, reader.info);
    const std::size_t rowBytes = png_get_rowbytes(reader.png, reader.info);
    if (rowBytes != std::size_t{width} * 4) {
        error = "an unexpected pixel layout";
        return false;
    }
    if (!to.begin(width, height)) {
        error = "no room for its pixels";
        return false;
    }
    reader.pixels.resize(rowBytes * bandRows);
    reader.rows.resize(bandRows);
    for (unsigned i = 0; i < bandRows; ++i) reader.rows[i] = reader.pixels.data() + i * rowBytes;
    for (png_uint_32 top = 0; top < height; top += bandRows) {
        const png_uint_32 count = std::min<png_uint_32>(bandRows, height - top);
        png_read_rows(reader.png, reader.rows.data(), nullptr, count);
        to.band(top, count, reader.pixels.data());
    }
    png_read_end(reader.png, nullptr);
    return true;
}
