// What a picture is made of, as plain values: sprites (a picture file, a
// place, an origin, a scale, a turn and the rectangle of the picture shown),
// texts (a string, a size, a colour, a place) and what a step gives the
// back-end: the draws in order and what the speakers do.
//
// A back-end draws these as they are; the rules never ask a back-end
// anything about them, so the same values make the same game anywhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry.hpp"

// The game's pictures, each from its file in the data folder.
enum class PictureId : std::uint8_t {
    none,  // no picture: the sprite draws nothing
    backdrop,
    overlay,
    craftRight,  // the craft drifting right
    craftLeft,   // the craft drifting left
    bars,
    ground,
    hammer,
};
constexpr int pictureCount = 8;
// The file a picture is read from ("" for none).
const char* pictureFile(PictureId picture);

struct PictureSize {
    int width = 0, height = 0;  // 0 x 0: the picture could not be read
    bool loaded() const { return width > 0 && height > 0; }
};

// What start-up learnt of the assets, as far as the rules care: each
// picture's size (a hammer's box is its picture's), or that it failed.
struct AssetFacts {
    PictureSize pictures[pictureCount];
    const PictureSize& of(PictureId p) const { return pictures[static_cast<int>(p)]; }
    PictureSize& of(PictureId p) { return pictures[static_cast<int>(p)]; }
};

struct Sprite {
    PictureId picture = PictureId::none;
    Vec2 position;
    Vec2 origin;
    Vec2 scale{1.0f, 1.0f};
    float rotation = 0.0f;  // degrees, clockwise, in [0, 360)
    IntRect rect;           // the part of the picture shown

    void setRotation(float degrees) { rotation = normalizedRotation(degrees); }
    void move(float dx, float dy) { position = {position.x + dx, position.y + dy}; }
    // Gives the sprite a picture. A sprite that had none and shows an empty
    // rectangle takes the whole picture; any other keeps its rectangle.
    void setPicture(PictureId id, PictureSize size);
    Transform transform() const { return placement(position, origin, scale, rotation); }
    FloatRect globalBounds() const;
};

struct Color {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
};
inline bool operator==(Color x, Color y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
namespace colors {
constexpr Color white{255, 255, 255, 255};
constexpr Color black{0, 0, 0, 255};
constexpr Color red{255, 0, 0, 255};
constexpr Color green{0, 255, 0, 255};
constexpr Color blue{0, 0, 255, 255};
constexpr Color yellow{255, 255, 0, 255};
constexpr Color transparent{0, 0, 0, 0};
}  // namespace colors

// A text as the screen shows it. The string is 8-bit text; a byte past
// ASCII stands for no character at all (the game's texts take their bytes
// through the C locale, which knows none of them).
struct Text {
    std::string string;
    unsigned size = 30;  // a text never given a size has the library's default
    Color color = colors::white;
    Vec2 position;
    bool bold = false;
};

enum class Effect : std::uint8_t { flip, point, hit };
const char* effectName(Effect effect);

// One thing drawn: a text, or one or more sprites under one name (the field
// draws its ground, hammers and bars as "field").
struct Drawn {
    const char* name;
    const Text* text = nullptr;  // into the state; valid until the next step
    std::uint16_t firstSprite = 0, spriteCount = 0;
};

// What one step gives: the picture and what the speakers do.
struct Frame {
    // False only for the menu drawn over the death's last picture: then the
    // draws go over what the screen already holds.
    bool clear = true;
    std::vector<Drawn> draws;
    std::vector<Sprite> sprites;  // the sprites of the draws, in order
    std::vector<Effect> sounds;   // effects started since the last picture
    float sfxVolume = 100.0f;     // of the three effects, 0 to 100
    float musicVolume = 100.0f;
    bool musicPlaying = false;  // the music has been started and loops
    // How long this picture stays before the next step (the pause after a
    // death), in microseconds; 0 for a picture of its own frame.
    std::int64_t holdUs = 0;
    // Start-up's first picture asks the back-end to load the assets and
    // make the score file if there is none, and to give the next step the
    // assets' facts.
    bool loadAssets = false;
    // A new best to store: the three lines to write back to the score file.
    bool storeScores = false;
    std::string scoreLines[3];
    // The window was asked to close: this is the last picture, after which
    // the back-end ends the game.
    bool windowOpen = true;

    void reset();
};
