// What keeps frames inside their budget must not change what they show:
// the backdrop and overlay drawn by their parts, the backdrop left out under
// the ground and an opaque ground drawn without blending give the very
// pixels of the whole pictures drawn the plain way, and start-up's warm-up
// leaves the loading screen as it was while leaving no glyph for the frame
// loop to render.
#include <gtest/gtest.h>
#include <png.h>

#include <SFML/Graphics.hpp>
#include <SFML/OpenGL.hpp>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "desktop.hpp"
#include "replay_backend.hpp"
#include "screens.hpp"
#include "support.hpp"

namespace {

// A game in a real window of this process, through start-up and no further.
struct StartedGame {
    replay::ReplayBackend backend{[] {
        replay::Settings settings;
        settings.output = replay::Output::window;
        return settings;
    }()};
    std::unique_ptr<GameState> game = std::make_unique<GameState>();
    Frame frame;

    StartedGame() {
        for (int picture = 0; picture < 2; ++picture) {
            stepOnce(*game, frame, backend.source(), backend);
        }
    }
    Desktop& desktop() { return *backend.desktop(); }
};

// The window's pixels as drawn, read into a buffer that every capture
// reuses: a fresh screen-sized texture and image per capture (a zero-filled
// upload, then two copies) took half of this program's time, most of it the
// kernel handing out new pages. The rows come bottom first, as GL keeps them;
// both sides of a comparison are read alike.
class Capture {
public:
    void of(sf::RenderWindow& window) {
        size_ = window.getSize();
        pixels_.resize(std::size_t{size_.x} * size_.y * 4);
        ASSERT_TRUE(window.setActive(true));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, static_cast<GLsizei>(size_.x), static_cast<GLsizei>(size_.y), GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels_.data());
    }
    sf::Vector2u size() const { return size_; }
    const sf::Uint8* pixels() const { return pixels_.data(); }
    // The picture the right way up, to be looked at.
    sf::Image image() const {
        sf::Image image;
        image.create(size_.x, size_.y);
        const std::size_t row = std::size_t{size_.x} * 4;
        for (unsigned y = 0; y < size_.y; ++y)
            for (unsigned x = 0; x < size_.x; ++x) {
                const sf::Uint8* p = pixels_.data() + (size_.y - 1 - y) * row + x * 4;
                image.setPixel(x, y, sf::Color(p[0], p[1], p[2], p[3]));
            }
        return image;
    }

private:
    sf::Vector2u size_;
    std::vector<sf::Uint8> pixels_;
};

// Empty when the same; else where they first differ, both pictures saved.
std::string difference(const sf::Image& expected, const sf::Image& actual, const fs::path& dir) {
    if (expected.getSize() != actual.getSize()) return "sizes differ";
    const sf::Vector2u size = expected.getSize();
    const std::size_t bytes = std::size_t{size.x} * size.y * 4;
    if (std::memcmp(expected.getPixelsPtr(), actual.getPixelsPtr(), bytes) == 0) return "";
    std::size_t i = 0;
    while (expected.getPixelsPtr()[i] == actual.getPixelsPtr()[i]) ++i;
    expected.saveToFile((dir / "expected.png").string());
    actual.saveToFile((dir / "actual.png").string());
    return "first at x " + std::to_string(i / 4 % size.x) + ", y " +
           std::to_string(i / 4 / size.x) + "; pictures in " + dir.string();
}

std::string difference(const Capture& expected, const Capture& actual, const fs::path& dir) {
    if (expected.size() != actual.size()) return "sizes differ";
    const std::size_t bytes = std::size_t{expected.size().x} * expected.size().y * 4;
    if (std::memcmp(expected.pixels(), actual.pixels(), bytes) == 0) return "";
    return difference(expected.image(), actual.image(), dir);
}

// A picture of the screen's size, each pixel as `paint` gives it.
void paintPicture(const fs::path& path, const std::function<sf::Color(unsigned, unsigned)>& paint) {
    sf::Image image;
    image.create(1920, 1080);
    for (unsigned y = 0; y < 1080; ++y)
        for (unsigned x = 0; x < 1920; ++x) image.setPixel(x, y, paint(x, y));
    image.saveToFile(path.string());
}

// A backdrop-sized PNG in a layout of libpng's, which SFML's own loader
// reads as well: the backdrop is read band by band with libpng, and must
// come out as SFML would have it. Each pixel's colour and alpha come from
// `paint`; `colorType` and `bitDepth` say how the file stores them.
void writePng(const fs::path& path, int colorType, int bitDepth, bool interlaced,
              const std::function<sf::Color(unsigned, unsigned)>& paint) {
    const unsigned width = 1920, height = 1080;
    // Everything with a destructor is made before libpng's setjmp, which
    // an error would jump back over.
    // A palette picture's colours are the first 256 that `paint` gives on
    // the first row; its see-through entries come with them.
    std::vector<png_color> palette(256);
    std::vector<png_byte> alphas(256);
    for (unsigned i = 0; i < 256; ++i) {
        const sf::Color c = paint(i, 0);
        palette[i] = {c.r, c.g, c.b};
        alphas[i] = c.a;
    }
    const int channels = colorType == PNG_COLOR_TYPE_PALETTE ? 1
                         : colorType == PNG_COLOR_TYPE_RGB   ? 3
                         : colorType == PNG_COLOR_TYPE_GA    ? 2
                                                             : 4;
    const int bytes = bitDepth / 8;
    std::vector<png_byte> pixels(std::size_t{width} * height * channels * bytes);
    std::vector<png_bytep> rows(height);
    for (unsigned y = 0; y < height; ++y) {
        rows[y] = pixels.data() + std::size_t{y} * width * channels * bytes;
        for (unsigned x = 0; x < width; ++x) {
            png_bytep at = rows[y] + std::size_t{x} * channels * bytes;
            const sf::Color c = paint(colorType == PNG_COLOR_TYPE_PALETTE ? x % 256 : x, y);
            const png_byte values[4] = {c.r, c.g, c.b, c.a};
            const png_byte grey[2] = {c.r, c.a};
            for (int ch = 0; ch < channels; ++ch) {
                const png_byte v = colorType == PNG_COLOR_TYPE_PALETTE ? png_byte(x % 256)
                                   : colorType == PNG_COLOR_TYPE_GA    ? grey[ch]
                                                                       : values[ch];
                at[ch * bytes] = v;
                // A low byte that differs from the high one, which must be dropped.
                if (bytes == 2) at[ch * bytes + 1] = png_byte(x * 7 + y);
            }
        }
    }

    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        FAIL() << "libpng could not write " << path;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, bitDepth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, palette.data(), 256);
        png_set_tRNS(png, info, alphas.data(), 256, nullptr);
    }
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

TEST(PictureParts, GiveThePixelsOfTheWholePicturesDrawnWithDefaultStates) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& data)> prepare;
    } cases[] = {
        {"the game's own pictures", [](const fs::path&) {}},
        {"opaque runs split by a narrow clear gap, a half-clear band, a see-through backdrop",
         [](const fs::path& data) {
             paintPicture(data / "B1.png", [](unsigned x, unsigned y) {
                 if (x < 300 || (x >= 310 && x < 400) || x >= 1800)
                     return sf::Color(200, 40 + y % 100, 60, 255);
                 if (x >= 900 && x < 1000) return sf::Color(0, 255, 0, 128);
                 if (x == 1400 && y == 7) return sf::Color(255, 255, 255, 1);
                 return sf::Color(9, 9, 9, 0);
             });
             paintPicture(data / "B0.png", [](unsigned x, unsigned y) {
                 return sf::Color(x % 256, y % 256, 90, x >= 1000 && x < 1100 ? 100 : 255);
             });
         }},
        {"an overlay that is not mostly clear",
         [](const fs::path& data) {
             paintPicture(data / "B1.png",
                          [](unsigned x, unsigned) { return sf::Color(x % 256, 0, 0, 200); });
         }},
        {"no overlay and no backdrop",
         [](const fs::path& data) {
             fs::remove(data / "B0.png");
             fs::remove(data / "B1.png");
         }},
        {"a backdrop of palette colours, some see-through",
         [](const fs::path& data) {
             writePng(data / "B0.png", PNG_COLOR_TYPE_PALETTE, 8, false, [](unsigned i, unsigned) {
                 return sf::Color(i, 255 - i, i * 3 % 256, i % 5 == 0 ? 60 : 255);
             });
         }},
        {"an opaque 16-bit backdrop without alpha",
         [](const fs::path& data) {
             writePng(data / "B0.png", PNG_COLOR_TYPE_RGB, 16, false, [](unsigned x, unsigned y) {
                 return sf::Color(x % 256, y % 256, (x + y) % 256);
             });
         }},
        {"a grey backdrop with alpha",
         [](const fs::path& data) {
             writePng(data / "B0.png", PNG_COLOR_TYPE_GA, 8, false, [](unsigned x, unsigned y) {
                 return sf::Color((x ^ y) % 256, 0, 0, y % 256);
             });
         }},
        {"an interlaced backdrop",
         [](const fs::path& data) {
             writePng(data / "B0.png", PNG_COLOR_TYPE_RGBA, 8, true,
                      [](unsigned x, unsigned y) { return sf::Color(x % 256, y % 256, 200, 255); });
         }},
        {"a backdrop cut off half way",
         [](const fs::path& data) {
             const std::string whole = readFile(data / "B0.png");
             writeFile(data / "B0.png", whole.substr(0, whole.size() / 2));
         }},
        {"a ground with one see-through pixel",
         [](const fs::path& data) {
             sf::Image ground;
             ground.loadFromFile((data / "gro.png").string());
             ground.setPixel(700, 219, sf::Color(255, 0, 0, 0));
             ground.saveToFile((data / "gro.png").string());
         }},
        {"a ground narrower than the shaft",
         [](const fs::path& data) {
             sf::Image ground;
             ground.create(1000, 220, sf::Color(30, 200, 30));
             ground.saveToFile((data / "gro.png").string());
         }},
    };
    // Where the ground can be: at rest, on its way down or up, half a row
    // off the grid, at the screen's last row, gone.
    const float groundTops[] = {860.0f, 861.0f, 1000.5f, 1079.0f, 1520.0f};
    Capture expected, actual;
    for (const Case& c : cases) {
        InScratchDir scratch;
        c.prepare(scratch.dir() / "data");
        StartedGame started;
        Desktop& desktop = started.desktop();
        GameState& game = *started.game;
        sf::RenderWindow& window = desktop.window;

        // Something between the two, as the field and the craft are.
        sf::RectangleShape veil(sf::Vector2f(1920.0f, 500.0f));
        veil.setPosition(0.0f, 300.0f);
        veil.setFillColor(sf::Color(250, 0, 250, 90));
        const sf::Color under(40, 80, 120);

        sf::Texture backdrop, overlay;
        backdrop.loadFromFile("data/B0.png");
        overlay.loadFromFile("data/B1.png");
        for (const float top : groundTops) {
            game.field->ground.position.y = top;
            Sprite field[ObstacleField::mostSprites];
            const int n = game.field->draw(field, game.difficulty);
            window.clear(under);
            window.draw(sf::Sprite(backdrop));
            for (int i = 0; i < n; ++i)
                window.draw(screenSprite(desktop, field[i]), sf::RenderStates::Default);
            window.draw(veil);
            window.draw(sf::Sprite(overlay));
            expected.of(window);

            window.clear(under);
            drawBackdropAround(desktop, &field[0]);
            drawField(desktop, field, n);
            window.draw(veil);
            drawOverlay(desktop);
            actual.of(window);
            EXPECT_EQ(difference(expected, actual, scratch.dir()), "")
                << c.name << ", the ground's top at " << top;
        }
    }
}

TEST(WarmUp, LeavesNoGlyphForTheFrameLoopToRender) {
    InScratchDir scratch;
    StartedGame started;
    const GameState& g = *started.game;
    const sf::Font& font = started.desktop().font;

    const std::string numbers = "0123456789-";
    std::vector<std::pair<const Text*, std::string>> later = {
        {&g.scoreText, numbers},
        {&g.bestScoreTexts[0], numbers},
        {&g.bestScoreTexts[2], numbers},
        {&g.difficultyText, "EASYMEDiUmHARD"},
        {&g.sfxOptionText, "SFX 0% 25% 50% 75% 100%"},
        {&g.musicOptionText, "Music 0% 25% 50% 75% 100%"},
        {&g.hintText, "Click BACKSPACE to return to the main menu"},
    };
    for (const auto& named : namedTexts(g)) later.emplace_back(named.second, named.second->string);

    for (const auto& [text, string] : later) {
        const unsigned size = text->size;
        const bool bold = text->bold;
        const sf::Texture& page = font.getTexture(size);
        const sf::Image before = page.copyToImage();
        for (char c : string) font.getGlyph(static_cast<unsigned char>(c), size, bold);
        const sf::Image after = page.copyToImage();
        EXPECT_EQ(difference(before, after, scratch.dir()), "")
            << "\"" << string << "\" at " << size << (bold ? " bold" : "")
            << " was rendered only when asked for";
    }
}

TEST(WarmUp, LeavesTheLoadingScreenOnScreenAndOutOfEveryDrawList) {
    const Replay r = runReplay("2 -\n", {nullptr, {0, 1}, {}});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.pictures[0]["draws"], json({"loadingText"}));
    EXPECT_EQ(r.pictures[1]["draws"], json::array()) << "warm-up draws belong to no picture";
    sf::Image loading, endOfStartUp;
    ASSERT_TRUE(loading.loadFromFile(r.shot(0).string()));
    ASSERT_TRUE(endOfStartUp.loadFromFile(r.shot(1).string()));
    EXPECT_EQ(difference(loading, endOfStartUp, r.dir), "")
        << "start-up's last display shows the loading screen still";
}

// A picture drawn twice in a row is kept, and shown from its copy whenever
// it comes again: the copy must give the very pixels drawing it would, and
// a picture that differs must never be shown from another's copy. The main
// menu alternates between two pictures (the craft's tick, "PLAY!" blinking);
// the settings key then changes the screen.
TEST(KeptPicture, GivesThePixelsOfThePictureDrawnAgainAndNeverAnothers) {
    std::vector<long long> shots;
    for (long long n = 2; n <= 48; ++n) shots.push_back(n);
    ReplayOptions options;
    options.shots = shots;
    options.screen = smallScreen;
    const Replay r = runReplay("30 -\n1 return\n20 -\n", options);
    ASSERT_EQ(r.status, 0) << r.errors;
    // Each state's first picture, which is drawn whole: the same state but
    // for the clock must look the same ever after.
    std::map<std::string, sf::Image> firstOf;
    int again = 0, newScreens = 0;
    sf::Image previous;
    for (long long n : shots) {
        SCOPED_TRACE("picture " + std::to_string(n));
        sf::Image shown;
        ASSERT_TRUE(shown.loadFromFile(r.shot(n).string()));
        json state = r.pictures[n];
        for (const char* clock : {"picture", "time", "iteration"}) state.erase(clock);
        const auto [first, isNew] = firstOf.try_emplace(state.dump(), shown);
        if (!isNew) {
            EXPECT_EQ(difference(first->second, shown, r.dir), "");
            ++again;
        } else if (n > shots.front() && r.pictures[n]["phase"] != r.pictures[n - 1]["phase"]) {
            EXPECT_NE(difference(previous, shown, r.dir), "")
                << "a new screen, yet the old picture";
            ++newScreens;
        }
        previous = shown;
    }
    EXPECT_GE(firstOf.size(), 3u) << "two menu pictures and the settings";
    EXPECT_GT(again, 30) << "pictures that came again";
    EXPECT_EQ(newScreens, 1) << "the menu, then the settings";
}

}  // namespace
