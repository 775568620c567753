// The browser build's readers of files and sounds, and the home of
// stb_truetype's implementation (stb_image's and stb_vorbis's are the
// headless back-end's). See assets.hpp.
#include "assets.hpp"

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_NO_STDIO
#include <stb/stb_vorbis.h>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <cstdlib>

#include "files.hpp"

// A file that does not open and one with no bytes both give an empty string, so the decoders below
// treat the two alike, as a failure.
std::string fileBytes(const std::string& path) {
    const OpenFile file = openPlainForReading(path);
    return file ? readAll(file) : std::string();
}

DecodedSound decodeSound(const std::string& path) {
    DecodedSound sound;
    const std::string bytes = fileBytes(path);
    if (bytes.empty()) return sound;
    short* samples = nullptr;
    const int frames = stb_vorbis_decode_memory(
        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
        &sound.channels, &sound.rate, &samples);
    // The decoder may already have filled in channels and rate, so a fresh, zeroed result is
    // returned instead of `sound`.
    if (frames <= 0 || !samples) {
        std::free(samples);
        return DecodedSound{};
    }
    // `frames` counts samples per channel: 1000 stereo frames are 2000 values.
    sound.samples.assign(samples, samples + static_cast<std::size_t>(frames) * sound.channels);
    std::free(samples);
    return sound;
}
