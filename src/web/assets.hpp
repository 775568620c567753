// The game's files as the browser's build reads them: each picture decoded
// whole (a picture that cannot be decoded here could not be on the desktop
// either, and its size is part of the rules), whether the music decodes,
// and any file's bytes. Everything is read from the data folder that the
// page preloads into Emscripten's file system, through files.hpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DecodedPicture {
    int width = 0, height = 0;  // 0 x 0: it could not be read
    std::vector<std::uint8_t> rgba;
};

// The bytes of a plain file, or none.
std::string fileBytes(const std::string& path);

DecodedPicture decodePicture(const std::string& path);

// Whether the music at `path` would be heard: it opens and its first
// samples decode (the headless back-end's test, so traces agree).
bool musicDecodes(const std::string& path);

// A whole Ogg Vorbis file decoded to 16-bit samples; none when it fails.
struct DecodedSound {
    int channels = 0, rate = 0;
    std::vector<std::int16_t> samples;  // interleaved
};
DecodedSound decodeSound(const std::string& path);
