// The ranges of the state. See ranges.hpp.
#include "ranges.hpp"

#include <charconv>

#include "screens.hpp"

namespace ranges {

namespace {

// Walks the state, keeping the first value out of its range in words. Names
// are made only for that one: a state is checked once, but a name per value
// would still cost more than the checks.
class Check {
public:
    // Empty while nothing is wrong. Each check tests it first, so the first failure is kept and
    // later ones leave it alone.
    std::string problem;

    // Takes long long so that the 64-bit clocks and the smaller whole fields share one comparison,
    // with nothing narrowed before it.
    void whole(const char* name, long long v, long long low, long long high) {
        if (problem.empty() && (v < low || v > high))
            fail(name, std::to_string(v), std::to_string(low), std::to_string(high));
    }
    void real(const char* name, float v, float low, float high) {
        // Written so that NaN fails too.
        if (problem.empty() && !(v >= low && v <= high))
            fail(name, floatText(v), floatText(low), floatText(high));
    }
    void string(const char* name, const std::string& s) {
        if (problem.empty() && s.size() > longestString)
            fail(name, "a string of " + std::to_string(s.size()) + " bytes", "0",
                 std::to_string(longestString) + " bytes");
    }
    // Both coordinates go under the one name, so the message does not say which of them was out.
    void place(const char* name, Vec2 v) {
        real(name, v.x, -farthestPlace, farthestPlace);
        real(name, v.y, -farthestPlace, farthestPlace);
    }
    // The same bounds hold for all four numbers, so a negative width or height passes.
    void rect(const char* name, const IntRect& r) {
        for (int v : {r.left, r.top, r.width, r.height})
            whole(name, v, -largestPicture, largestPicture);
    }
    void box(const char* name, const FloatRect& r) {
        for (float v : {r.left, r.top, r.width, r.height}) real(name, v, -farthestBox, farthestBox);
    }
    // The picture's number is not looked at here: reading a state refuses one past the last
    // picture before the ranges are asked.
    void sprite(const char* name, const Sprite& s) {
        place(name, s.position);
        place(name, s.origin);
        real(name, s.scale.x, -largestScale, largestScale);
        real(name, s.scale.y, -largestScale, largestScale);
        // A turn is kept in [0, 360); a tiny negative one rounds up to 360.
        real(name, s.rotation, 0.0f, 360.0f);
        rect(name, s.rect);
    }
    void text(const char* name, const Text& t) {
        string(name, t.string);
        whole(name, t.size, 1, largestTextSize);
        place(name, t.position);
    }
    // The words may hold any value; the places may not. front 3 with rear 0, and front 0 with rear
    // 28, both give 3 below, the added 31 keeping the difference from going negative. With both at
    // 30, next() would wrap front to 0 and count rear on to 31, past the last word.
    void random(const char* name, const GapRandom& r) {
        whole(name, r.front, 0, 30);
        whole(name, r.rear, 0, 30);
        // The generator adds the word three places back: its two places
        // move together, and only so do they stay within its words.
        if (problem.empty() && (r.front + 31 - r.rear) % 31 != 3)
            problem = std::string(name) + " has its places " + std::to_string(r.front) + " and " +
                      std::to_string(r.rear) + ", not three apart";
    }

private:
    // The shortest text that reads back as the same float, which fits the buffer with room left.
    // to_chars writes no terminator, so its end pointer sets the length.
    static std::string floatText(float v) {
        char buffer[32];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
        return std::string(buffer, end);
    }
    // Callers have already seen that problem is empty; called otherwise, this would overwrite the
    // first failure.
    void fail(const char* name, const std::string& v, const std::string& low,
              const std::string& high) {
        problem = std::string(name) + " is " + v + ", not " + low + " to " + high;
    }
};

void checkField(Check& c, const ObstacleField& f) {
    c.random("field.random", f.random);
    c.sprite("field.ground", f.ground);
    for (const Sprite& s : f.leftBars) c.sprite("field.leftBars", s);
    for (const Sprite& s : f.rightBars) c.sprite("field.rightBars", s);
    for (const IntRect& r : f.barLooks) c.rect("field.barLooks", r);
    c.whole("field.leftBase", f.leftBase, -farthestOffset, farthestOffset);
    c.whole("field.rightShift", f.rightShift, -farthestOffset, farthestOffset);
    c.real("field.swingAngle", f.swingAngle, -largestSwing, largestSwing);
    c.whole("field.gapRoll", f.gapRoll, 0, 149);
    c.whole("field.fallSpeed", f.fallSpeed, 1, 30);
    c.whole("field.hammerX", f.hammerX, -farthestHammer, farthestHammer);
    c.whole("field.hammerY", f.hammerY, -farthestHammer, farthestHammer);
    // One loop over pointers covers the four arrays, and a box out of range in any of them is
    // reported under the same name.
    for (const auto* bounds :
         {&f.leftBarBounds, &f.rightBarBounds, &f.leftHammerBounds, &f.rightHammerBounds})
        for (const FloatRect& r : *bounds) c.box("field's bounds", r);
    for (const Sprite& s : f.hammers) c.sprite("field.hammers", s);
}

}  // namespace

// The order of the checks decides which field is named when several are out. A failure does not
// end the walk; the remaining checks then change nothing.
std::string outOfRange(const GameState& g) {
    Check c;
    c.string("scoreString", g.scoreString);
    for (const std::string& line : g.bestScoreLines) c.string("bestScoreLines", line);
    c.string("hintString", g.hintString);
    c.string("craftImage", g.craftImage);
    for (std::int16_t cap : g.driftSpeedCaps) c.whole("driftSpeedCaps", cap, 0, 64);
    for (float accel : g.driftAccels) c.real("driftAccels", accel, 0.0f, 64.0f);
    // 64 MiB at three bytes a step is about 22.4 million steps, and at three points each about 67
    // million points. On top of 2^30 that makes about 1.14 billion, well below 2^31.
    c.whole("score", g.score, 0, highestScore);

    for (const auto& [name, text] : namedTexts(g)) c.text(name, *text);

    c.sprite("backdropSprite", g.backdropSprite);
    c.sprite("overlaySprite", g.overlaySprite);
    for (const IntRect& r : g.craftFrames) c.rect("craftFrames", r);
    c.sprite("craft", g.craft);
    for (const PictureSize& p : g.assets.pictures) {
        c.whole("assets' picture width", p.width, 0, largestPicture);
        c.whole("assets' picture height", p.height, 0, largestPicture);
    }
    c.box("craftBounds", g.craftBounds);

    c.whole("animClockStartUs", g.animClockStartUs, -latestClock, latestClock);
    c.whole("menuKeyClockStartUs", g.menuKeyClockStartUs, -latestClock, latestClock);
    // Twice the clock's bound, since readings of 2^50 and -2^50 lie 2^51 apart.
    c.whole("animElapsedUs", g.animElapsedUs, -2 * latestClock, 2 * latestClock);
    c.whole("menuKeyElapsedUs", g.menuKeyElapsedUs, -2 * latestClock, 2 * latestClock);
    c.random("random", g.random);

    // Steering keeps the tilt within 27 either way; the tumble adds 7 a
    // step while it is at most 179.
    c.whole("tilt", g.tilt, -27, 186);
    c.real("driftSpeed", g.driftSpeed, -fastestDrift, fastestDrift);
    c.whole("difficulty", g.difficulty, 0, 2);
    c.whole("difficultyChoice", g.difficultyChoice, 0, 2);
    c.whole("selectedRow", g.selectedRow, 0, 2);
    c.whole("sfxLevel", g.sfxLevel, 0, 4);
    c.whole("musicLevel", g.musicLevel, 0, 4);
    c.real("sfxVolume", g.sfxVolume, 0.0f, 100.0f);
    c.real("musicVolume", g.musicVolume, 0.0f, 100.0f);
    c.whole("iteration", g.iteration, -1, latestClock);

    // Start-up builds the field; every later step draws it or moves it.
    const bool startingUp = g.stage == Stage::loading || g.stage == Stage::loaded;
    if (c.problem.empty() && startingUp && g.field) c.problem = "field is there before start-up";
    if (c.problem.empty() && !startingUp && !g.field) c.problem = "field is missing";
    // Tested again because a missing field only sets the message above; without this the empty
    // optional would be dereferenced. A field present too early is walked to no effect, the
    // message being set already.
    if (g.field) checkField(c, *g.field);
    return c.problem;
}

}  // namespace ranges
