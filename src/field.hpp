// The obstacle field: three rows of bars, each with a gap at a random place,
// scrolling down the shaft; on medium and hard a swinging hammer under each
// bar beside the gap; the ground strip; scoring, recycling, the hit test
// and the fall after a death.
//
// A plain class that knows nothing of the rest of the game: it is given the
// craft's box, the score and the difficulty, and it answers with a hit. Every
// motion is counted per frame. The gaps come from the C library's `rand`,
// never seeded, so every launch sees the same gaps and a fresh field goes on
// with the sequence where the last one left it.
#pragma once

#include <SFML/Graphics.hpp>
#include <cstdint>
#include <string>

// Degrees per swing step, by difficulty; easy has no hammers.
extern const float hammerSwingSteps[3];

// The bar picture holds its five looks stacked, each this many pixels high.
constexpr int barLookHeight = 32;

// The look a recycled row takes when `lastScore` points were last counted,
// or -1 to keep its own.
int barLookForScore(std::uint32_t lastScore);

class ObstacleField {
public:
    // `lastScore` carries over from the field this one replaces: a look is
    // chosen from the score last counted, whichever field counted it.
    // Its three pictures come from `dataDir`.
    explicit ObstacleField(std::uint32_t lastScore = 0, const std::string& dataDir = "data");
    // Sprites point at textures of this same object: it stays where it was built.
    ObstacleField(const ObstacleField&) = delete;
    ObstacleField& operator=(const ObstacleField&) = delete;

    // One frame of a run; true when the craft's box touches a bar or a hammer.
    bool advance(sf::FloatRect craftBounds, int* score, int difficulty);
    void recycleRow(int row);
    void placeHammers(sf::Sprite* hammers);
    void swingHammers(sf::Sprite* hammers, int difficulty);
    // One frame of the fall after a death; true once the ground is back.
    bool deathFallStep();
    // The ground's blend mode is the drawing unit's to choose: an opaque
    // ground gives the same pixels either way.
    void draw(sf::RenderWindow& window, int difficulty, sf::BlendMode groundBlend = sf::BlendAlpha);

    // Public so that a trace or a test can read every value of the field.
    bool scoredThisFrame{false};  // a row was counted by the latest advance
    std::uint32_t lastScore{0};   // the score last counted; picks bar looks
    sf::Sprite ground;
    bool rowCounted[3]{false, false, false};
    sf::Texture barTexture;
    sf::Sprite leftBars[3];
    sf::Sprite rightBars[3];
    sf::IntRect barLooks[5];
    std::int32_t leftBase{-600};
    std::int32_t rightShift{1050};
    std::uint8_t scrollSpeed{5};
    float swingAngle{0.0f};
    bool swingRising{false};
    std::int32_t gapRoll{0};
    std::int32_t fallSpeed{1};
    std::int32_t hammerX{0};
    std::int32_t hammerY{0};
    sf::FloatRect leftBarBounds[3];
    sf::FloatRect rightBarBounds[3];
    sf::FloatRect leftHammerBounds[3];
    sf::FloatRect rightHammerBounds[3];
    sf::Texture groundTexture;
    sf::Texture hammerTexture;
    sf::Sprite hammers[6];

private:
    // A new gap roll for `row`, and both bars placed round it at `height`.
    void rollGap(int row, float height);
};

// The look a bar shows, read back from its texture rectangle.
inline int barLookOf(const sf::Sprite& bar) { return bar.getTextureRect().top / barLookHeight; }
