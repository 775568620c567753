// Writes a step's picture into its Frame: the clears, the draws by name and
// the effects started. The rules draw through this and nothing else, so the
// frame's list is the picture exactly as the rules drew it.
#pragma once

#include "field.hpp"
#include "scene.hpp"

class FrameBuilder {
public:
    explicit FrameBuilder(Frame& frame) : frame_(frame) {}

    // What was drawn before a clear is not part of the picture.
    void clear() {
        frame_.clear = true;
        frame_.draws.clear();
        frame_.sprites.clear();
    }
    void sprite(const char* name, const Sprite& sprite) {
        frame_.draws.push_back(
            {name, nullptr, static_cast<std::uint16_t>(frame_.sprites.size()), 1});
        frame_.sprites.push_back(sprite);
    }
    void field(const ObstacleField& field, int difficulty) {
        Sprite sprites[ObstacleField::mostSprites];
        const int n = field.draw(sprites, difficulty);
        frame_.draws.push_back({"field", nullptr, static_cast<std::uint16_t>(frame_.sprites.size()),
                                static_cast<std::uint16_t>(n)});
        frame_.sprites.insert(frame_.sprites.end(), sprites, sprites + n);
    }
    void text(const char* name, const Text& text) { frame_.draws.push_back({name, &text, 0, 0}); }
    void play(Effect effect) { frame_.sounds.push_back(effect); }

    Frame& frame() { return frame_; }

private:
    Frame& frame_;
};
