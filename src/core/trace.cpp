// The trace. See trace.hpp.
#include "trace.hpp"

#include <charconv>
#include <cstdio>

#include "game.hpp"
#include "screens.hpp"

namespace {

// Json appends compact JSON text to out, and one flag, fresh_, settles where commas go. The write
// helpers below each add their keys to an object the caller has already opened, and traceLine
// opens that object, calls them in a fixed order and closes it. Nothing checks nesting, so open
// and close, openArray and closeArray must be paired by hand, and inside an object each value
// needs its key first.
class Json {
public:
    std::string out;

    Json& key(const char* name) {
        comma();
        string(name);
        out += ':';
        // The value that follows a key must not get a comma, so the key leaves the state fresh.
        // Thus open, key x, value 1, key y, value 2, close gives {"x":1,"y":2}.
        fresh_ = true;
        return *this;
    }
    Json& open() {
        comma();
        out += '{';
        fresh_ = true;
        return *this;
    }
    Json& close() {
        out += '}';
        // A closed object is itself a finished item, so whatever follows it in its parent needs a
        // comma, even when the object was empty.
        fresh_ = false;
        return *this;
    }
    Json& openArray() {
        comma();
        out += '[';
        fresh_ = true;
        return *this;
    }
    Json& closeArray() {
        out += ']';
        fresh_ = false;
        return *this;
    }
    Json& value(bool b) {
        comma();
        out += b ? "true" : "false";
        return *this;
    }
    Json& value(long long n) {
        comma();
        out += std::to_string(n);
        return *this;
    }
    // Without this overload an int argument would be ambiguous, as it converts equally well to
    // bool, long long, double and float.
    Json& value(int n) { return value(static_cast<long long>(n)); }
    Json& value(double d) {
        comma();
        char buffer[32];
        // Microseconds are all a display time needs.
        std::snprintf(buffer, sizeof buffer, "%.6f", d);
        out += buffer;
        return *this;
    }
    Json& value(float f) {
        comma();
        char buffer[32];
        // Shortest text that reads back as the same float: 2.8f prints "2.8".
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
        // to_chars writes no terminating NUL, so the text is taken up to the end pointer it
        // returns.
        out.append(buffer, result.ptr);
        return *this;
    }
    Json& null() {
        comma();
        out += "null";
        return *this;
    }
    Json& value(const std::string& s) {
        comma();
        string(s);
        return *this;
    }
    // A string literal would otherwise pick the bool overload, since pointer to bool is a built-in
    // conversion and beats the one to std::string, and "abc" would print as true.
    Json& value(const char* s) {
        comma();
        string(s);
        return *this;
    }

private:
    // True when the next item needs no comma before it: at the very start, after an opening
    // bracket and after a key.
    bool fresh_ = true;

    void comma() {
        if (!fresh_) out += ',';
        fresh_ = false;
    }
    void string(const std::string& s) {
        out += '"';
        for (std::size_t i = 0; i < s.size(); ++i) {
            // Unsigned, because where char is signed a byte past ASCII would be negative and fail
            // the range tests below.
            const unsigned char c = static_cast<unsigned char>(s[i]);
            // ASCII is settled here, as utf8Sequence returns 0 for it as well as for malformed
            // bytes.
            const std::size_t sequence = c < 0x80 ? 1 : utf8Sequence(s, i);
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < 0x20 || sequence == 0) {
                // Control bytes, and 8-bit text that is not UTF-8 (a score
                // file of any bytes shows as it is), as their Latin-1
                // characters: the line must stay JSON that any reader takes.
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out.append(s, i, sequence);
                // The loop's own increment makes the last step: for the two bytes c3 a9, i moves
                // on by one here and by one there.
                i += sequence - 1;
            }
        }
        out += '"';
    }

    // The length of the well-formed UTF-8 sequence that starts at s[i], or 0.
    static std::size_t utf8Sequence(const std::string& s, std::size_t i) {
        // Past the end this gives 0, which no range below accepts, so a sequence cut off by the
        // end of the string counts as malformed.
        auto byte = [&](std::size_t k) {
            return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u;
        };
        auto in = [](unsigned b, unsigned low, unsigned high) { return b >= low && b <= high; };
        const unsigned c = byte(0);
        // Lead bytes c0 and c1 are left out because they could only begin overlong forms of ASCII.
        if (in(c, 0xc2, 0xdf)) return in(byte(1), 0x80, 0xbf) ? 2 : 0;
        if (in(c, 0xe0, 0xef)) {
            // After e0 a second byte under a0 would be an overlong form, and after ed one over 9f
            // would encode a surrogate, which UTF-8 forbids.
            const unsigned low = c == 0xe0 ? 0xa0 : 0x80, high = c == 0xed ? 0x9f : 0xbf;
            return in(byte(1), low, high) && in(byte(2), 0x80, 0xbf) ? 3 : 0;
        }
        if (in(c, 0xf0, 0xf4)) {
            // The same care for four bytes: f0 needs 90 or more to avoid an overlong form, and f4
            // allows at most 8f, as code points end at U+10FFFF.
            const unsigned low = c == 0xf0 ? 0x90 : 0x80, high = c == 0xf4 ? 0x8f : 0xbf;
            return in(byte(1), low, high) && in(byte(2), 0x80, 0xbf) && in(byte(3), 0x80, 0xbf) ? 4
                                                                                                : 0;
        }
        return 0;
    }
};

void writeCraftAndFlight(Json& j, const GameState& game) {
    j.key("craft").open();
    j.key("x").value(game.craft.position.x);
    j.key("y").value(game.craft.position.y);
    j.key("rotation").value(game.craft.rotation);
    // Any rect other than that of frame 1 reads as 0.
    j.key("frame").value(game.craft.rect == game.craftFrames[1] ? 1 : 0);
    j.key("image").value(game.craftImage);
    j.close();

    j.key("tilt").value(static_cast<int>(game.tilt));
    j.key("driftSpeed").value(game.driftSpeed);
    j.key("facingLeft").value(game.facingLeft);
    j.key("pressLatch").value(game.pressLatch);
    j.key("waitingToStart").value(game.waitingToStart);
    j.key("inMainMenu").value(game.inMainMenu);
    j.key("score").value(static_cast<long long>(game.score));
    j.key("scoreText").value(shownString(game.scoreText.string));
}

void writeSettings(Json& j, const GameState& game) {
    j.key("difficulty").value(static_cast<int>(game.difficulty));
    j.key("selectedRow").value(static_cast<int>(game.selectedRow));
    j.key("difficultyChoice").value(static_cast<int>(game.difficultyChoice));
    j.key("sfxLevel").value(static_cast<int>(game.sfxLevel));
    j.key("musicLevel").value(static_cast<int>(game.musicLevel));
}

// The field's rows, swing, ground and hammers; null while there is no field
// (the loading screen).
void writeField(Json& j, const ObstacleField* field) {
    // With no field the loop does not run and rows is an empty array, not null.
    j.key("rows").openArray();
    for (int row = 0; row < 3 && field; ++row) {
        j.open();
        j.key("leftX").value(field->leftBars[row].position.x);
        j.key("rightX").value(field->rightBars[row].position.x);
        // One y and one look stand for the whole row, both read from its left bar.
        j.key("y").value(field->leftBars[row].position.y);
        j.key("look").value(barLookOf(field->leftBars[row]));
        j.key("counted").value(field->rowCounted[row]);
        j.close();
    }
    j.closeArray();
    if (field) {
        j.key("swingAngle").value(field->swingAngle);
        j.key("swingRising").value(field->swingRising);
        j.key("groundY").value(field->ground.position.y);
        j.key("fallSpeed").value(static_cast<long long>(field->fallSpeed));
        j.key("hammers").openArray();
        for (const Sprite& hammer : field->hammers) {
            j.open();
            j.key("x").value(hammer.position.x);
            j.key("y").value(hammer.position.y);
            j.key("rotation").value(hammer.rotation);
            j.close();
        }
        j.closeArray();
    } else {
        // These must stay the same names in the same order as the branch above, so that a line has
        // the same keys with or without a field.
        for (const char* name : {"swingAngle", "swingRising", "groundY", "fallSpeed", "hammers"})
            j.key(name).null();
    }
    // With no field these two read 0 and false rather than null.
    j.key("lastScore").value(static_cast<long long>(field ? field->lastScore : 0));
    j.key("scoredThisFrame").value(field && field->scoredThisFrame);
}

// Draws on three sources: the effects from the frame, the volumes from the game state, and the
// state of the speakers from the back-end's info.
void writeSound(Json& j, const GameState& game, const Frame& frame, const PictureInfo& info) {
    j.key("sounds").openArray();
    for (Effect effect : frame.sounds) j.value(effectName(effect));
    j.closeArray();
    j.key("volumes").open();
    j.key("sfx").value(game.sfxVolume);
    j.key("music").value(game.musicVolume);
    j.close();
    j.key("audioAvailable").value(info.audioAvailable);
    j.key("musicPlaying").value(info.musicPlaying);
}

void writeScores(Json& j, const GameState& game) {
    j.key("bestScores").openArray();
    for (std::int32_t best : game.bestScores) j.value(static_cast<long long>(best));
    j.closeArray();
    j.key("bestScoreLines").openArray();
    for (const std::string& line : game.bestScoreLines) j.value(line);
    j.closeArray();
    j.key("bestScoresChanged").value(game.bestScoresChanged);
    // The key is written in either case, with null when there is no new high score.
    j.key("newHighScore");
    if (game.newHighScore)
        j.value(*game.newHighScore);
    else
        j.null();
}

void writeTexts(Json& j, const GameState& game) {
    j.key("texts").open();
    for (const auto& [name, text] : namedTexts(game)) {
        const Color c = text->color;
        j.key(name).open();
        j.key("string").value(shownString(text->string));
        j.key("color").openArray();
        j.value(static_cast<int>(c.r)).value(static_cast<int>(c.g));
        j.value(static_cast<int>(c.b)).value(static_cast<int>(c.a));
        j.closeArray();
        j.key("size").value(static_cast<int>(text->size));
        j.key("position").openArray();
        j.value(text->position.x).value(text->position.y);
        j.closeArray();
        j.key("bold").value(text->bold);
        j.close();
    }
    j.close();
    // Beside the texts rather than in them, so that a trace kept before
    // outlines were drawn still matches line for line.
    j.key("textOutlines").open();
    for (const auto& [name, text] : namedTexts(game)) {
        const TextOutline outline = textOutline(*text);
        j.key(name).open();
        j.key("color").openArray();
        j.value(static_cast<int>(outline.color.r)).value(static_cast<int>(outline.color.g));
        j.value(static_cast<int>(outline.color.b)).value(static_cast<int>(outline.color.a));
        j.closeArray();
        j.key("thickness").value(outline.thickness);
        j.close();
    }
    j.close();
}

}  // namespace

// Works on a copy and keeps its length, one NUL per byte rather than per character: a two-byte
// UTF-8 letter becomes two NULs.
std::string shownString(const std::string& string) {
    std::string shown = string;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) >= 0x80) c = '\0';
    return shown;
}

// The order of the calls is the order of the keys in the line, so moving one changes the bytes of
// the trace. The result carries no newline.
std::string traceLine(const GameState& game, const Frame& frame, const PictureInfo& info) {
    Json j;
    j.open();
    j.key("picture").value(info.picture);
    j.key("time").value(info.timeUs);
    // Zero is a real reading, so only negative values leave out t and, below, lateUs.
    if (info.seconds >= 0.0) j.key("t").value(info.seconds);
    if (info.lateUs >= 0) j.key("lateUs").value(info.lateUs);
    j.key("iteration").value(static_cast<long long>(game.iteration));
    j.key("phase").value(phaseName(game));
    writeCraftAndFlight(j, game);
    writeSettings(j, game);
    // writeField takes a pointer, so a missing field is passed as null.
    writeField(j, game.field ? &*game.field : nullptr);
    writeSound(j, game, frame, info);
    writeScores(j, game);
    j.key("hintString").value(game.hintString);
    j.key("windowOpen").value(game.windowOpen);
    writeTexts(j, game);
    j.key("draws").openArray();
    for (const Drawn& drawn : frame.draws) j.value(drawn.name);
    j.closeArray();
    j.close();
    return j.out;
}
