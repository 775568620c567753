// The browser build's readers of pictures and sounds, and the one home of
// the stb implementations it uses. See assets.hpp.
#include "assets.hpp"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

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

DecodedPicture decodePicture(const std::string& path) {
    DecodedPicture picture;
    const std::string bytes = fileBytes(path);
    if (bytes.empty()) return picture;
    int width = 0, height = 0, channels = 0;
    // The final 4 makes stb expand every picture to RGBA; `channels` receives the file's own
    // count, which must not be used to size the buffer.
    stbi_uc* pixels =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                              static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!pixels) return picture;
    picture.width = width;
    picture.height = height;
    // The cast comes first so that the whole product is worked out in size_t: a 20 x 10 picture
    // copies 800 bytes.
    picture.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return picture;
}

bool musicDecodes(const std::string& path) {
    const std::string bytes = fileBytes(path);
    if (bytes.empty()) return false;
    int error = 0;
    stb_vorbis* music = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                               static_cast<int>(bytes.size()), &error, nullptr);
    if (!music) return false;
    short samples[256];
    // 256 counts shorts, not frames, so at most 128 stereo frames are decoded. The decoder reads
    // straight from `bytes`, which must outlive it.
    const int got = stb_vorbis_get_samples_short_interleaved(music, 2, samples, 256);
    stb_vorbis_close(music);
    return got > 0;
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
