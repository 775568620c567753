// The browser's pictures: a step's frame drawn with WebGL (OpenGL ES 2) in
// the page's canvas, the rules' 1920 x 1080 view letterboxed in it at the
// canvas's own pixel size. Sprites are drawn as SFML drew them on the
// desktop: the same quad, rectangle and transform (the rules' own), the
// pictures unfiltered, blended over what is there; texts are laid out as
// SFML laid them out, with glyphs from the game's font rendered by
// stb_truetype, each over its outline.
#pragma once

#include <GLES2/gl2.h>

#include <map>
#include <string>
#include <vector>

#include "game.hpp"

class Screen {
public:
    // The WebGL context on the canvas `selector`; false when there is none.
    bool open(const char* selector);
    // The font the texts are drawn with, "Loading..." first of all.
    void loadFont(const std::string& path);
    // A picture into its texture (none when it failed to load).
    void setPicture(PictureId picture, int width, int height, const std::uint8_t* rgba);
    // The picture the browser's own decoder made of the file (see page.hpp)
    // into its texture; its size, 0 x 0 when the file could not be decoded.
    PictureSize setPictureFromBrowser(PictureId picture);
    // Start-up, while "Loading..." shows: the glyphs of every text as it
    // stands and of the strings the texts take later (the settings' values,
    // the other difficulties, the digits), for warmUpLater to render.
    void warmUp(const GameState& game);
    // Those glyphs, one string at a time, once the menu is up; true while
    // some are left.
    bool warmUpLater();

    // Sizes the canvas's drawing buffer to its place on the page (device
    // pixels); true when that changed, and so emptied the canvas.
    bool fitCanvas();
    void draw(const Frame& frame);
    // Whether anything has been drawn on the canvas yet.
    bool drawnOn() const { return drawnOn_; }

private:
    struct Vertex {
        float x, y, u, v;
        std::uint8_t r, g, b, a;
    };
    struct Glyph {
        float advance = 0;
        int left = 0, top = 0, width = 0, height = 0;  // the bitmap, from the pen
        int atlasX = 0, atlasY = 0;                    // where the bitmap lies in the atlas
    };
    struct Texture {
        GLuint id = 0;
        int width = 0, height = 0;
    };

    // A glyph of the font, or (outline > 0) its outline of that many pixels.
    const Glyph& glyph(unsigned size, bool bold, unsigned char c, int outline = 0);
    void warmUpString(unsigned size, bool bold, int outline, const std::string& string);
    void unfiltered();
    void quad(const Texture& texture, const Vertex (&corners)[4]);
    void flush();
    void drawSprite(const Sprite& sprite);
    void drawText(const Text& text);
    void drawGlyphs(const Text& text, Color color, int outline);

    std::string selector_;
    int context_ = 0;
    GLuint program_ = 0, buffer_ = 0;
    GLint scaleUniform_ = -1;
    int canvasWidth_ = 0, canvasHeight_ = 0;
    Texture pictures_[pictureCount];

    std::string fontBytes_;
    bool fontLoaded_ = false;
    std::vector<unsigned char> fontInfo_;  // stbtt_fontinfo, kept opaque here
    Texture atlas_;
    int atlasX_ = 1, atlasY_ = 1, shelfHeight_ = 0;
    std::map<unsigned long long, Glyph> glyphs_;  // by outline, size, boldness and character
    struct LaterString {
        unsigned size;
        bool bold;
        int outline;
        std::string string;
    };
    std::vector<LaterString> later_;
    bool drawnOn_ = false;

    const Texture* batchTexture_ = nullptr;
    std::vector<Vertex> batch_;
};
