// The obstacle field: three rows of bars, each with a gap at a random place,
// scrolling down the shaft; on medium and hard a swinging hammer under each
// bar beside the gap; the ground strip; scoring, recycling, the hit test
// and the fall after a death.
//
// A plain value that knows nothing of the rest of the game: it is given the
// craft's box, the score and the difficulty, and it answers with a hit.
// Every motion is counted per frame. The gaps come from the field's own
// generator, which each new field takes over from the one it replaces, so
// every launch sees the same gaps and a fresh field goes on with the
// sequence where the last one left it.
#pragma once

#include <cstdint>

#include "difficulty.hpp"
#include "random.hpp"
#include "scene.hpp"

// The bar picture holds its five looks stacked, each this many pixels high.
constexpr int barLookHeight = 32;

// The look a recycled row takes when `lastScore` points were last counted,
// or -1 to keep its own.
int barLookForScore(std::uint32_t lastScore);

// One swing step of the hammers' angle. The turn is lopsided on purpose: at
// the bottom it turns as soon as -40 is reached, at the top only once 40 is
// passed (medium: -40.0 to 40.25).
void swingStep(float& swingAngle, bool& swingRising, float step);

// The sizes of the field's three pictures (a hammer's box is its picture's).
struct FieldPictures {
    PictureSize bars, ground, hammer;
};

class ObstacleField {
public:
    // `lastScore` and `random` carry over from the field this one replaces:
    // a look is chosen from the score last counted, whichever field counted
    // it, and the gaps go on where the last field left them.
    ObstacleField(std::uint32_t lastScore, const GapRandom& random, const FieldPictures& pictures);

    // One frame of a run; true when the craft's box touches a bar or a hammer.
    bool advance(FloatRect craftBounds, std::int32_t* score, int difficulty);
    void recycleRow(int row);
    void placeHammers(Sprite* hammers);
    void swingHammers(Sprite* hammers, int difficulty);
    // One frame of the fall after a death; true once the ground is back.
    bool deathFallStep();
    // The field's sprites in drawing order: the ground, the six hammers above
    // easy, the left bars, the right bars. Returns how many were written.
    int draw(Sprite* out, int difficulty) const;
    static constexpr int mostSprites = 13;

    // Public so that a trace or a test can read every value of the field.
    bool scoredThisFrame{false};  // a row was counted by the latest advance
    std::uint32_t lastScore{0};   // the score last counted; picks bar looks
    GapRandom random;
    Sprite ground;
    bool rowCounted[3]{false, false, false};
    Sprite leftBars[3];
    Sprite rightBars[3];
    IntRect barLooks[5];
    std::int32_t leftBase{-600};
    std::int32_t rightShift{1050};
    std::uint8_t scrollSpeed{5};
    float swingAngle{0.0f};
    bool swingRising{false};
    std::int32_t gapRoll{0};
    std::int32_t fallSpeed{1};
    std::int32_t hammerX{0};
    std::int32_t hammerY{0};
    FloatRect leftBarBounds[3];
    FloatRect rightBarBounds[3];
    FloatRect leftHammerBounds[3];
    FloatRect rightHammerBounds[3];
    Sprite hammers[6];

private:
    // A new gap roll for `row`, and both bars placed round it at `height`.
    void rollGap(int row, float height);
};

// The look a bar shows, read back from its rectangle.
inline int barLookOf(const Sprite& bar) { return bar.rect.top / barLookHeight; }
