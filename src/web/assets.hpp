// The game's files as the browser's build reads them, beside the pictures
// and the music's check it shares with the headless back-end (headless.hpp):
// any file's bytes, and the effects decoded whole. Everything is read from
// the data folder that the page preloads into Emscripten's file system,
// through files.hpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes of a plain file, or none.
std::string fileBytes(const std::string& path);

// A whole Ogg Vorbis file decoded to 16-bit samples; none when it fails.
struct DecodedSound {
    int channels = 0, rate = 0;
    std::vector<std::int16_t> samples;  // interleaved
};
DecodedSound decodeSound(const std::string& path);
