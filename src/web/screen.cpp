// The browser's pictures. See screen.hpp.
#include "screen.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "assets.hpp"
#include "coverage.hpp"
#include "screens.hpp"

namespace {

constexpr float viewWidth = 1920.0f, viewHeight = 1080.0f;
// One page of glyphs holds every character of every size the game shows.
constexpr int atlasSize = 2048;

const char* vertexSource = R"(
attribute vec2 position;
attribute vec2 texel;
attribute vec4 colour;
uniform vec2 scale;
varying vec2 uv;
varying vec4 tint;
void main() {
    gl_Position = vec4(position.x * scale.x - 1.0, 1.0 - position.y * scale.y, 0.0, 1.0);
    uv = texel;
    tint = colour;
}
)";

// High precision where there is any: a 1920-pixel picture needs more than
// the 11 bits a medium float may have to hit each texel's middle.
const char* fragmentSource = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D picture;
varying vec2 uv;
varying vec4 tint;
void main() {
    gl_FragColor = texture2D(picture, uv) * tint;
}
)";

GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = "";
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "vantrel: a shader did not compile: %s\n", log);
    }
    return shader;
}

stbtt_fontinfo* fontOf(std::vector<unsigned char>& info) {
    return reinterpret_cast<stbtt_fontinfo*>(info.data());
}

// The picture the page's decoder made (page.cpp) into the texture, as it
// is: decoded without premultiplying or colour conversion, so every pixel
// is the file's own, as stb_image gives it.
// The body is JavaScript, which the formatter would mangle.
// clang-format off
EM_JS(int, uploadBrowserPicture, (int picture, int texture, int* size), {
    var decoded = Module.vantrelPictures;
    var bitmap = decoded && decoded.pictures[picture];
    if (!bitmap) return 0;
    GLctx.bindTexture(GLctx.TEXTURE_2D, GL.textures[texture]);
    GLctx.texImage2D(GLctx.TEXTURE_2D, 0, GLctx.RGBA, GLctx.RGBA, GLctx.UNSIGNED_BYTE, bitmap);
    HEAP32[size >> 2] = bitmap.width;
    HEAP32[(size >> 2) + 1] = bitmap.height;
    bitmap.close();
    decoded.pictures[picture] = null;
    return 1;
});
// clang-format on

}  // namespace

bool Screen::open(const char* selector) {
    selector_ = selector;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    // An opaque canvas, no depth or stencil, no smoothing of edges: the
    // game's pictures as they are. The buffer is kept between pictures, for
    // the one picture the rules draw over the last (the menu after a death)
    // and for a refresh that runs no step.
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.preserveDrawingBuffer = EM_TRUE;
    // WebGL 1 as it comes: the drawing needs no extension, and asking the
    // browser for every one it has is most of what making the context costs.
    attributes.enableExtensionsByDefault = EM_FALSE;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(selector, &attributes);
    if (context <= 0) {
        std::fprintf(stderr, "vantrel: no WebGL in this browser: nothing can be drawn\n");
        return false;
    }
    context_ = static_cast<int>(context);
    emscripten_webgl_make_context_current(context);

    program_ = glCreateProgram();
    glAttachShader(program_, compile(GL_VERTEX_SHADER, vertexSource));
    glAttachShader(program_, compile(GL_FRAGMENT_SHADER, fragmentSource));
    glBindAttribLocation(program_, 0, "position");
    glBindAttribLocation(program_, 1, "texel");
    glBindAttribLocation(program_, 2, "colour");
    glLinkProgram(program_);
    glUseProgram(program_);
    scaleUniform_ = glGetUniformLocation(program_, "scale");
    glUniform2f(scaleUniform_, 2.0f / viewWidth, 2.0f / viewHeight);
    glUniform1i(glGetUniformLocation(program_, "picture"), 0);

    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, r)));

    // SFML's alpha blending: colour by the source's alpha, alpha added over.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // The glyphs' page: white, its alpha the coverage; smoothed, as SFML's
    // font pages are.
    glGenTextures(1, &atlas_.id);
    glBindTexture(GL_TEXTURE_2D, atlas_.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, atlasSize, atlasSize, 0, GL_LUMINANCE_ALPHA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    atlas_.width = atlas_.height = atlasSize;

    // A canvas not yet drawn on shows black (it is opaque), and any drawing
    // costs the browser a picture to put on the screen: the first is the
    // game's own.
    fitCanvas();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    return true;
}

void Screen::loadFont(const std::string& path) {
    fontBytes_ = fileBytes(path);
    fontInfo_.assign(sizeof(stbtt_fontinfo), 0);
    const auto* data = reinterpret_cast<const unsigned char*>(fontBytes_.data());
    fontLoaded_ = !fontBytes_.empty() &&
                  stbtt_InitFont(fontOf(fontInfo_), data, stbtt_GetFontOffsetForIndex(data, 0));
    if (!fontLoaded_)
        std::fprintf(stderr, "vantrel: %s is no font that can be read\n", path.c_str());
}

void Screen::unfiltered() {
    // Unfiltered, as every texture of the desktop game: the craft is
    // scaled three times and must stay crisp.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    batchTexture_ = nullptr;
}

void Screen::setPicture(PictureId picture, int width, int height, const std::uint8_t* rgba) {
    Texture& texture = pictures_[static_cast<int>(picture)];
    if (!context_ || width <= 0 || height <= 0) return;
    if (!texture.id) glGenTextures(1, &texture.id);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    unfiltered();
    texture.width = width;
    texture.height = height;
}

PictureSize Screen::setPictureFromBrowser(PictureId picture) {
    Texture& texture = pictures_[static_cast<int>(picture)];
    if (!context_) return {};
    if (!texture.id) glGenTextures(1, &texture.id);
    int size[2] = {0, 0};
    if (!uploadBrowserPicture(static_cast<int>(picture), static_cast<int>(texture.id), size))
        return {};
    unfiltered();
    texture.width = size[0];
    texture.height = size[1];
    return {size[0], size[1]};
}

const Screen::Glyph& Screen::glyph(unsigned size, bool bold, unsigned char c, int outline) {
    const unsigned long long key =
        (static_cast<unsigned long long>(outline) << 32) | (size << 9) | (bold ? 256u : 0u) | c;
    const auto known = glyphs_.find(key);
    if (known != glyphs_.end()) return known->second;
    Glyph& g = glyphs_[key];
    if (!fontLoaded_ || !context_) return g;
    stbtt_fontinfo* font = fontOf(fontInfo_);
    // The size is the em's height in pixels, as FreeType's pixel size is.
    const float scale = stbtt_ScaleForMappingEmToPixels(font, static_cast<float>(size));
    // A byte past ASCII is no character: the font's "missing" glyph.
    const int index = stbtt_FindGlyphIndex(font, c < 0x80 ? c : 0);
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(font, index, &advance, &bearing);
    // SFML's glyphs are hinted, and a hinted advance is whole pixels.
    g.advance = std::round(static_cast<float>(advance) * scale);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(font, index, scale, scale, &x0, &y0, &x1, &y1);
    int width = x1 - x0, height = y1 - y0;
    g.left = x0;
    g.top = y0;
    std::vector<unsigned char> coverage(static_cast<std::size_t>(std::max(width, 0)) *
                                        std::max(height, 0));
    if (width > 0 && height > 0)
        stbtt_MakeGlyphBitmap(font, coverage.data(), width, height, width, scale, scale, index);
    if (bold) {
        // SFML thickens a bold glyph's outline by a 24th of the size in
        // all and advances by that much more.
        const float grow = static_cast<float>(size) / 24.0f;
        const int pad = static_cast<int>(std::ceil(grow / 2.0f));
        if (width > 0 && height > 0) {
            coverage = grown(coverage, width, height, grow / 2.0f, pad);
            width += 2 * pad;
            height += 2 * pad;
            g.left -= pad;
            g.top -= pad;
        }
        g.advance += std::floor(static_cast<float>(size) * 64.0f / 24.0f) / 64.0f;
    }
    if (outline > 0 && width > 0 && height > 0) {
        // The outline's glyph: the (bold) glyph grown by the thickness, which
        // SFML places that much up and left of the glyph itself.
        coverage = grown(coverage, width, height, static_cast<float>(outline), outline);
        width += 2 * outline;
        height += 2 * outline;
        g.left -= outline;
        g.top -= outline;
    }
    g.width = std::max(width, 0);
    g.height = std::max(height, 0);
    if (g.width == 0 || g.height == 0) return g;

    // On the page's shelves, with a clear pixel round each glyph for the
    // smoothing to fade into.
    if (atlasX_ + g.width + 2 > atlasSize) {
        atlasX_ = 1;
        atlasY_ += shelfHeight_ + 2;
        shelfHeight_ = 0;
    }
    if (atlasY_ + g.height + 2 > atlasSize) {
        std::fprintf(stderr, "vantrel: the glyph page is full\n");
        g.width = g.height = 0;
        return g;
    }
    g.atlasX = atlasX_ + 1;
    g.atlasY = atlasY_ + 1;
    atlasX_ += g.width + 3;
    shelfHeight_ = std::max(shelfHeight_, g.height + 1);
    std::vector<unsigned char> luminanceAlpha(coverage.size() * 2);
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        luminanceAlpha[i * 2] = 255;
        luminanceAlpha[i * 2 + 1] = coverage[i];
    }
    flush();
    glBindTexture(GL_TEXTURE_2D, atlas_.id);
    glTexSubImage2D(GL_TEXTURE_2D, 0, g.atlasX, g.atlasY, g.width, g.height, GL_LUMINANCE_ALPHA,
                    GL_UNSIGNED_BYTE, luminanceAlpha.data());
    batchTexture_ = nullptr;
    return g;
}

namespace {

int outlinePixels(const Text& text) {
    return static_cast<int>(std::lround(textOutline(text).thickness));
}

}  // namespace

void Screen::warmUpString(unsigned size, bool bold, int outline, const std::string& string) {
    glyph(size, bold, ' ');
    for (char c : string) {
        glyph(size, bold, static_cast<unsigned char>(c));
        glyph(size, bold, static_cast<unsigned char>(c), outline);
    }
}

void Screen::warmUp(const GameState& game) {
    // Nothing now: the menu's first picture renders its own glyphs as it
    // draws them, and waiting for the rest would only put it off. The
    // texts as they stand go first (the last pushed is the first taken),
    // then the strings they take later.
    for (const auto& [text, string] : everyTextString(game))
        later_.push_back({text->size, text->bold, outlinePixels(*text), string});
    for (const auto& [name, text] : namedTexts(game))
        later_.push_back({text->size, text->bold, outlinePixels(*text), text->string});
}

bool Screen::warmUpLater() {
    if (later_.empty()) return false;
    const LaterString& next = later_.back();
    warmUpString(next.size, next.bold, next.outline, next.string);
    later_.pop_back();
    return !later_.empty();
}

bool Screen::fitCanvas() {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(selector_.c_str(), &cssWidth, &cssHeight);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    const int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    if (width == canvasWidth_ && height == canvasHeight_) return false;
    emscripten_set_canvas_element_size(selector_.c_str(), width, height);
    canvasWidth_ = width;
    canvasHeight_ = height;
    return true;
}

void Screen::flush() {
    if (batch_.empty() || !batchTexture_) {
        batch_.clear();
        return;
    }
    glBindTexture(GL_TEXTURE_2D, batchTexture_->id);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(Vertex)),
                 batch_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
    batch_.clear();
}

void Screen::quad(const Texture& texture, const Vertex (&corners)[4]) {
    if (batchTexture_ != &texture) {
        flush();
        batchTexture_ = &texture;
    }
    // Corners in SFML's order: top left, bottom left, top right, bottom right.
    for (int i : {0, 1, 2, 2, 1, 3}) batch_.push_back(corners[i]);
}

void Screen::drawSprite(const Sprite& sprite) {
    if (sprite.picture == PictureId::none) return;
    const Texture& texture = pictures_[static_cast<int>(sprite.picture)];
    if (!texture.id) return;
    const IntRect& rect = sprite.rect;
    const float width = static_cast<float>(std::abs(rect.width));
    const float height = static_cast<float>(std::abs(rect.height));
    const float left = static_cast<float>(rect.left) / static_cast<float>(texture.width);
    const float right =
        static_cast<float>(rect.left + rect.width) / static_cast<float>(texture.width);
    const float top = static_cast<float>(rect.top) / static_cast<float>(texture.height);
    const float bottom =
        static_cast<float>(rect.top + rect.height) / static_cast<float>(texture.height);
    const Transform t = sprite.transform();
    const Vec2 p0 = t.apply(0, 0), p1 = t.apply(0, height), p2 = t.apply(width, 0),
               p3 = t.apply(width, height);
    quad(texture, {{p0.x, p0.y, left, top, 255, 255, 255, 255},
                   {p1.x, p1.y, left, bottom, 255, 255, 255, 255},
                   {p2.x, p2.y, right, top, 255, 255, 255, 255},
                   {p3.x, p3.y, right, bottom, 255, 255, 255, 255}});
}

// SFML 2.5's layout of a one-line text: the pen starts at the text's place,
// its baseline a character size below; a space advances by the space's
// width; each glyph is drawn with a pixel of its page round it. The font has
// no kerning table of the kind SFML reads, so no pair moves. The outlines of
// all the glyphs go first, then the fills over them, as SFML draws a text.
void Screen::drawText(const Text& text) {
    const TextOutline outline = textOutline(text);
    drawGlyphs(text, outline.color, outlinePixels(text));
    drawGlyphs(text, text.color, 0);
}

void Screen::drawGlyphs(const Text& text, Color c, int outline) {
    const float size = static_cast<float>(text.size);
    float x = 0.0f;
    for (char ch : text.string) {
        const unsigned char byte = static_cast<unsigned char>(ch);
        if (byte == ' ') {
            x += glyph(text.size, text.bold, ' ').advance;
            continue;
        }
        const Glyph& g = glyph(text.size, text.bold, byte, outline);
        if (g.width > 0 && g.height > 0) {
            const float left = text.position.x + x + static_cast<float>(g.left) - 1.0f;
            const float top = text.position.y + size + static_cast<float>(g.top) - 1.0f;
            const float right = left + static_cast<float>(g.width) + 2.0f;
            const float bottom = top + static_cast<float>(g.height) + 2.0f;
            const float u0 = static_cast<float>(g.atlasX - 1) / atlasSize;
            const float v0 = static_cast<float>(g.atlasY - 1) / atlasSize;
            const float u1 = static_cast<float>(g.atlasX + g.width + 1) / atlasSize;
            const float v1 = static_cast<float>(g.atlasY + g.height + 1) / atlasSize;
            quad(atlas_, {{left, top, u0, v0, c.r, c.g, c.b, c.a},
                          {left, bottom, u0, v1, c.r, c.g, c.b, c.a},
                          {right, top, u1, v0, c.r, c.g, c.b, c.a},
                          {right, bottom, u1, v1, c.r, c.g, c.b, c.a}});
        }
        x += g.advance;
    }
}

void Screen::draw(const Frame& frame) {
    if (!context_) return;
    // Start-up's second picture draws nothing: the screen keeps what it has.
    if (frame.clear || !frame.draws.empty()) drawnOn_ = true;
    if (frame.clear) glClear(GL_COLOR_BUFFER_BIT);
    // The view, letterboxed: as large as the canvas allows, in its middle.
    const double scale = std::min(canvasWidth_ / 1920.0, canvasHeight_ / 1080.0);
    const int width = static_cast<int>(std::lround(1920.0 * scale));
    const int height = static_cast<int>(std::lround(1080.0 * scale));
    glViewport((canvasWidth_ - width) / 2, (canvasHeight_ - height) / 2, width, height);
    for (const Drawn& drawn : frame.draws) {
        if (drawn.text) {
            drawText(*drawn.text);
            continue;
        }
        for (int i = 0; i < drawn.spriteCount; ++i)
            drawSprite(frame.sprites[drawn.firstSprite + i]);
    }
    flush();
}
