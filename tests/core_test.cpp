// The core's own maths against what the game computed before it had a core:
// the sine and cosine of every reachable turn against this machine's C
// library, and the boxes and overlaps of sprites against SFML's, bit for bit.
#include <gtest/gtest.h>

#include <SFML/Graphics.hpp>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "geometry.hpp"
#include "reach.hpp"
#include "scene.hpp"
#include "trig.hpp"

namespace {

std::uint32_t bitsOf(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

TEST(Turns, EveryReachableTurnGivesTheCLibrarysSineAndCosineToTheBit) {
    const std::vector<float> turns = reachableTurns();
    // The craft's 19 tilts and the two swings' angles (a cycle each).
    ASSERT_GT(turns.size(), 600u);
    EXPECT_EQ(turnTableEntries(), turns.size()) << "the table holds the reachable set, no more";
    for (float rotation : turns) {
        const float angle = radiansOfTurn(rotation);
        const Turn turn = turnOf(rotation);
        EXPECT_EQ(bitsOf(turn.sine), bitsOf(std::sin(angle))) << "sine of " << rotation;
        EXPECT_EQ(bitsOf(turn.cosine), bitsOf(std::cos(angle))) << "cosine of " << rotation;
    }
}

TEST(Turns, TheEvaluationOutsideTheTableIsWithinOneStepOfTheLibrary) {
    // Every thousandth float of a whole turn each way: no turn the rules
    // reach, but a sprite could be given one.
    int checked = 0;
    for (float x = -6.3f; x < 6.3f; x = std::nextafter(x, 7.0f) + std::fabs(x) * 1e-4f) {
        for (const auto& [ours, library] :
             {std::pair{sinOfRadians(x), std::sin(x)}, std::pair{cosOfRadians(x), std::cos(x)}}) {
            const float apart = std::fabs(ours - library);
            EXPECT_LE(apart, std::fabs(std::nextafter(library, 2.0f) - library) * 1.01f + 1e-30f)
                << "at " << x;
        }
        ++checked;
    }
    EXPECT_GT(checked, 10000);
}

// A sprite of the rules and the same one in SFML.
struct Placed {
    Vec2 position, origin, scale;
    float rotation;
    IntRect rect;
};

TEST(Geometry, BoxesAndOverlapsAreSFMLsToTheBit) {
    const Placed cases[] = {
        {{950, 800}, {11, -5}, {3, 3}, 0, {0, 0, 22, 22}},       // the craft, level
        {{952.8f, 800}, {11, -5}, {3, 3}, 27, {22, 0, 22, 22}},  // tilted right
        {{611.4f, 800}, {11, -5}, {3, 3}, -27, {0, 0, 22, 22}},  // tilted left
        {{515, -334},
         {14, -6},
         {3, 3},
         40.25f,
         {0, 0, 28, 60}},                                        // a hammer at the top of its swing
        {{1463, 66}, {14, -6}, {3, 3}, -40.2f, {0, 0, 28, 60}},  // and the bottom
        {{-265, 805}, {0, 0}, {2, 2}, 0, {0, 64, 500, 32}},      // a bar
        {{0, 0}, {0, 0}, {1, 1}, 0, {0, 0, 0, 0}},               // nothing at all
    };
    std::vector<FloatRect> ours;
    std::vector<sf::FloatRect> theirs;
    for (const Placed& c : cases) {
        Sprite sprite;
        sprite.position = c.position;
        sprite.origin = c.origin;
        sprite.scale = c.scale;
        sprite.setRotation(c.rotation);
        sprite.rect = c.rect;
        sf::Texture texture;  // a sprite's bounds need only its rectangle
        sf::Sprite sfml;
        sfml.setTextureRect(sf::IntRect(c.rect.left, c.rect.top, c.rect.width, c.rect.height));
        sfml.setPosition(c.position.x, c.position.y);
        sfml.setOrigin(c.origin.x, c.origin.y);
        sfml.setScale(c.scale.x, c.scale.y);
        sfml.setRotation(c.rotation);
        EXPECT_EQ(bitsOf(sprite.rotation), bitsOf(sfml.getRotation())) << c.rotation;
        const FloatRect box = sprite.globalBounds();
        const sf::FloatRect expected = sfml.getGlobalBounds();
        EXPECT_EQ(bitsOf(box.left), bitsOf(expected.left)) << c.rotation;
        EXPECT_EQ(bitsOf(box.top), bitsOf(expected.top)) << c.rotation;
        EXPECT_EQ(bitsOf(box.width), bitsOf(expected.width)) << c.rotation;
        EXPECT_EQ(bitsOf(box.height), bitsOf(expected.height)) << c.rotation;
        ours.push_back(box);
        theirs.push_back(expected);
    }
    // Every pair, and boxes that only touch along an edge.
    ours.push_back({100, 100, 50, 50});
    ours.push_back({150, 100, 50, 50});
    theirs.push_back({100, 100, 50, 50});
    theirs.push_back({150, 100, 50, 50});
    for (std::size_t a = 0; a < ours.size(); ++a)
        for (std::size_t b = 0; b < ours.size(); ++b)
            EXPECT_EQ(intersects(ours[a], ours[b]), theirs[a].intersects(theirs[b]))
                << a << " and " << b;
}

}  // namespace
