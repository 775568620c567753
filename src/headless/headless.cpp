// The headless back-end, and the one home of stb_image's and stb_vorbis's
// implementations in either build. See headless.hpp.
#include "headless.hpp"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>
#undef STB_IMAGE_IMPLEMENTATION

#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_NO_STDIO
#include <stb/stb_vorbis.h>

#include "asset_table.hpp"
#include "files.hpp"
#include "game.hpp"

namespace {

std::string contentOf(const std::string& path) {
    // Only a plain file is read: a named pipe would hold the read for ever.
    const OpenFile file = openPlainForReading(path);
    return file ? readAll(file) : std::string();
}

DecodedPicture decodePicture(const std::string& path, bool keepPixels) {
    DecodedPicture picture;
    const std::string bytes = contentOf(path);
    if (bytes.empty()) return picture;
    int width = 0, height = 0, channels = 0;
    // Decoded whole, not only its header: a picture cut short has a good
    // header, and the desktop's loader gives up on it all the same.
    stbi_uc* pixels =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                              static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!pixels) return picture;
    picture.width = width;
    picture.height = height;
    if (keepPixels)
        picture.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return picture;
}

}  // namespace

AssetFacts readAssetFacts(const std::string& dataDir,
                          const std::function<void(PictureId, const DecodedPicture&)>& each) {
    AssetFacts facts;
    for (int p = 1; p < pictureCount; ++p) {
        const PictureId picture = static_cast<PictureId>(p);
        const DecodedPicture decoded =
            decodePicture(assetPath(dataDir, pictureFile(picture)), each != nullptr);
        facts.of(picture) = {decoded.width, decoded.height};
        if (each) each(picture, decoded);
    }
    return facts;
}

bool musicWouldPlay(const std::string& dataDir) {
    const std::string bytes = contentOf(assetPath(dataDir, assetFile(AssetRole::music)));
    if (bytes.empty()) return false;
    int error = 0;
    stb_vorbis* music = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                               static_cast<int>(bytes.size()), &error, nullptr);
    if (!music) return false;
    // A file whose headers read but whose first packets do not would stop at once.
    short samples[256];
    const int got = stb_vorbis_get_samples_short_interleaved(music, 2, samples, 256);
    stb_vorbis_close(music);
    return got > 0;
}
