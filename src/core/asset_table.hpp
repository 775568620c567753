// The game's files: every file it loads from its data folder, with what it
// is for, in one table. Everything that names an asset reads it here: the
// rules' pictures, the desktop's and the browser's loading, the search for
// the data folder, the web build's packaging (src/web/CMakeLists.txt reads
// the rows below, one a line, so keep them so) and the damaged-assets tests.
#pragma once

#include <cstdint>

#include "scene.hpp"

enum class AssetRole : std::uint8_t { font, icon, picture, music, effect };

struct AssetFile {
    const char* name;
    AssetRole role;
    PictureId picture = PictureId::none;  // a picture's
    Effect effect = Effect::flip;         // an effect's
};

inline constexpr AssetFile assetFiles[] = {
    {"f1.ttf", AssetRole::font},
    {"icon.png", AssetRole::icon},
    {"B0.png", AssetRole::picture, PictureId::backdrop},
    {"B1.png", AssetRole::picture, PictureId::overlay},
    {"Razaze.png", AssetRole::picture, PictureId::craftRight},
    {"Razaze2.png", AssetRole::picture, PictureId::craftLeft},
    {"pipe.png", AssetRole::picture, PictureId::bars},
    {"gro.png", AssetRole::picture, PictureId::ground},
    {"hammer.png", AssetRole::picture, PictureId::hammer},
    {"background.ogg", AssetRole::music},
    {"sfx_point.ogg", AssetRole::effect, PictureId::none, Effect::point},
    {"sfx_hit.ogg", AssetRole::effect, PictureId::none, Effect::hit},
    {"sfx_flip.ogg", AssetRole::effect, PictureId::none, Effect::flip},
};

// The file of the font, the icon or the music (the first of its role).
constexpr const char* assetFile(AssetRole role) {
    for (const AssetFile& file : assetFiles)
        if (file.role == role) return file.name;
    return "";
}

constexpr const char* effectFile(Effect effect) {
    for (const AssetFile& file : assetFiles)
        if (file.role == AssetRole::effect && file.effect == effect) return file.name;
    return "";
}
