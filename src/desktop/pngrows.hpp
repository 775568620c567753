// Reading a PNG picture a band of rows at a time.
//
// SFML's loader holds a screen-sized picture twice while it decodes (its
// decoder's pixels and the image's own copy), and the texture made from it
// is a third. Read in bands, the pixels can go straight into their texture
// with only a band's worth in between. Plain C++ over libpng; no SFML.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct PngBands {
    // Called once with the picture's size, before any band; false stops the
    // reading (the caller has nowhere to put the pixels).
    std::function<bool(unsigned width, unsigned height)> begin;
    // Called for each band of `count` rows from row `top`, in order, as
    // 8-bit RGBA, `width * 4` bytes a row.
    std::function<void(unsigned top, unsigned count, const std::uint8_t* pixels)> band;
};

// Reads the PNG at `path` band by band. False, with the reason in `error`,
// when the file is missing, is not a PNG, is interlaced (whose rows are only
// whole at the last pass), or is damaged; bands may have been delivered
// before the damage was found.
bool readPngBands(const std::string& path, const PngBands& to, std::string& error);
