// Scene values. See scene.hpp.
#include "scene.hpp"

#include "asset_table.hpp"

const char* pictureFile(PictureId picture) {
    if (picture == PictureId::none) return "";
    for (const AssetFile& file : assetFiles)
        if (file.role == AssetRole::picture && file.picture == picture) return file.name;
    return "";
}

const char* effectName(Effect effect) {
    switch (effect) {
        case Effect::flip:
            return "flip";
        case Effect::point:
            return "point";
        case Effect::hit:
            return "hit";
    }
    return "?";
}

void Sprite::setPicture(PictureId id, PictureSize size) {
    // Both tests come before `picture` is set, so a sprite that already has a picture keeps its
    // rectangle, even an empty one.
    if (picture == PictureId::none && rect == IntRect{}) rect = {0, 0, size.width, size.height};
    picture = id;
}

FloatRect Sprite::globalBounds() const {
    // The box has the rectangle's absolute size, so a rectangle of width -50 gives the same bounds
    // as one of 50.
    const float width = static_cast<float>(rect.width < 0 ? -rect.width : rect.width);
    const float height = static_cast<float>(rect.height < 0 ? -rect.height : rect.height);
    return transformRect(transform(), {0.0f, 0.0f, width, height});
}

// The volumes, musicPlaying, windowOpen and scoreLines are not touched and carry over until set
// again.
void Frame::reset() {
    clear = true;
    draws.clear();
    sprites.clear();
    sounds.clear();
    holdUs = 0;
    loadAssets = false;
    storeScores = false;
}
