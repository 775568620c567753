// What keeps frames inside their budget must not change what they show:
// the backdrop and overlay drawn by their parts, the backdrop left out under
// the ground and an opaque ground drawn without blending give the very
// pixels of the whole pictures drawn the plain way, and start-up's warm-up
// leaves the loading screen as it was while leaving no glyph for the frame
// loop to render.
#include <gtest/gtest.h>

#include <SFML/Graphics.hpp>
#include <cstring>
#include <functional>
#include <memory>

#include "game.hpp"
#include "pictures.hpp"
#include "replay_platform.hpp"
#include "screens.hpp"
#include "shell.hpp"
#include "support.hpp"

namespace {

sf::Image capture(sf::RenderWindow& window) {
    sf::Texture texture;
    texture.create(window.getSize().x, window.getSize().y);
    texture.update(window);
    return texture.copyToImage();
}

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

// A picture of the screen's size, each pixel as `paint` gives it.
void paintPicture(const fs::path& path, const std::function<sf::Color(unsigned, unsigned)>& paint) {
    sf::Image image;
    image.create(1920, 1080);
    for (unsigned y = 0; y < 1080; ++y)
        for (unsigned x = 0; x < 1920; ++x) image.setPixel(x, y, paint(x, y));
    image.saveToFile(path.string());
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
    for (const Case& c : cases) {
        InScratchDir scratch;
        c.prepare(scratch.dir() / "data");
        replay::ReplayPlatform platform;
        auto game = std::make_unique<Game>(platform);
        startUp(*game);
        sf::RenderWindow& window = game->window;

        // Something between the two, as the field and the craft are.
        sf::RectangleShape veil(sf::Vector2f(1920.0f, 500.0f));
        veil.setPosition(0.0f, 300.0f);
        veil.setFillColor(sf::Color(250, 0, 250, 90));
        const sf::Color under(40, 80, 120);

        sf::Texture backdrop, overlay;
        backdrop.loadFromFile("data/B0.png");
        overlay.loadFromFile("data/B1.png");
        for (const float top : groundTops) {
            game->field->ground.setPosition(game->field->ground.getPosition().x, top);
            window.clear(under);
            window.draw(sf::Sprite(backdrop));
            game->field->draw(window, game->difficulty);
            window.draw(veil);
            window.draw(sf::Sprite(overlay));
            const sf::Image expected = capture(window);

            window.clear(under);
            drawBackdrop(*game);
            drawField(*game);
            window.draw(veil);
            drawOverlay(*game);
            const sf::Image actual = capture(window);
            EXPECT_EQ(difference(expected, actual, scratch.dir()), "")
                << c.name << ", the ground's top at " << top;
        }
    }
}

TEST(WarmUp, LeavesNoGlyphForTheFrameLoopToRender) {
    InScratchDir scratch;
    replay::ReplayPlatform platform;
    auto game = std::make_unique<Game>(platform);
    startUp(*game);
    const Game& g = *game;

    const std::string numbers = "0123456789-";
    std::vector<std::pair<const sf::Text*, std::string>> later = {
        {&g.scoreText, numbers},
        {&g.bestScoreTexts[0], numbers},
        {&g.bestScoreTexts[2], numbers},
        {&g.difficultyText, "EASYMEDiUmHARD"},
        {&g.sfxOptionText, "SFX 0% 25% 50% 75% 100%"},
        {&g.musicOptionText, "Music 0% 25% 50% 75% 100%"},
        {&g.hintText, "Click BACKSPACE to return to the main menu"},
    };
    for (const auto& named : namedTexts(g))
        later.emplace_back(named.second, named.second->getString());

    for (const auto& [text, string] : later) {
        const unsigned size = text->getCharacterSize();
        const bool bold = (text->getStyle() & sf::Text::Bold) != 0;
        const sf::Texture& page = g.font.getTexture(size);
        const sf::Image before = page.copyToImage();
        for (char c : string) g.font.getGlyph(static_cast<unsigned char>(c), size, bold);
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

}  // namespace
