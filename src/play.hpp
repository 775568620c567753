// Play: the obstacle field (rows of bars with a gap, hammers, the ground,
// scoring, recycling, the hit test and the death fall) and the player's
// craft (steering, drift, tilt, animation, walls and the tumble).
//
// Every motion here is counted per frame: the game's speed is its frame
// rate. The field draws from the C library's `rand`, never seeded, so every
// launch sees the same gaps and a fresh field continues the sequence.
#pragma once

#include <SFML/Graphics.hpp>

#include <cstdint>

// Process-wide, outliving any one field.
extern bool scoredThisFrame;        // a row was counted by the latest advance
extern std::uint32_t lastScore;     // the score last counted; picks bar looks

// Degrees per swing step, by difficulty; easy has no hammers.
extern const float hammerSwingSteps[3];

// The look a recycled row takes for `lastScore`, or -1 to keep its own.
int barLookForScore(std::uint32_t score);

class ObstacleField {
public:
    ObstacleField();
    // Sprites point at textures of this same object: it stays where it was built.
    ObstacleField(const ObstacleField&) = delete;
    ObstacleField& operator=(const ObstacleField&) = delete;

    bool advance(sf::FloatRect craftBounds, int* score, int difficulty);
    void recycleRow(int row);
    void placeHammers(sf::Sprite* hammers);
    void swingHammers(sf::Sprite* hammers, int difficulty);
    bool deathFallStep();
    void draw(sf::RenderWindow& window, int difficulty);

    // Public so that a trace or a test can read every value of the field.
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
};

// The two steering steps. The speed test comes before the step, so the
// speed may pass the cap by less than one step (medium: 7.6 -> 8.4).
void steerRight(std::int16_t& tilt, float& driftSpeed, bool& facingLeft, std::int16_t cap,
                float accel);
void steerLeft(std::int16_t& tilt, float& driftSpeed, std::int16_t cap, float accel);

// One step of the death tumble's tilt: +7 while 179 or less.
std::int16_t tumbleTilt(std::int16_t tilt);

// The band between the shaft's walls; the edges themselves are inside.
constexpr float leftWallX = 300.0f;
constexpr float rightWallX = 1635.0f;
inline bool insideShaft(float x) { return x >= leftWallX && x <= rightWallX; }

struct Game;
struct Input;

// The flight's steps at their places in the frame (the loop calls them).
void startRun(Game& game);                         // a fresh press on the main menu
void flyRunFrame(Game& game, const Input& input);  // press handling, steering, move
void animateCraft(Game& game);                     // rotation and the 0.1 s tick
bool tumbleStep(Game& game);                       // one pass of the death fall
