// The replay's trace. See trace.hpp. Field names are part of the replay
// tool's contract: tests and tools read them. Add fields; rename none.
#include "trace.hpp"

#include "play.hpp"
#include "screens.hpp"
#include "shell.hpp"

#include <charconv>
#include <cstdio>

namespace {

// Writes the game's state at one picture as a single JSON object. traceLine walks through the game
// and the picture's info in a fixed order and feeds each item to Json, which appends it to one
// string and works out the commas itself. Json does not check nesting: the caller must follow each
// key with exactly one value, object or array, and match each open with its close.
class Json {
public:
    std::string out;

    // Marks the position as fresh again, so that the value after the colon gets no comma:
    // key("x").value(1).key("y") gives "x":1,"y": as text.
    Json& key(const char* name) {
        comma();
        string(name);
        out += ':';
        fresh_ = true;
        return *this;
    }
    Json& open() { comma(); out += '{'; fresh_ = true; return *this; }
    // One flag is enough for any depth: once a nested object or array closes, its parent holds at
    // least one item, so whatever follows needs a comma.
    Json& close() { out += '}'; fresh_ = false; return *this; }
    Json& openArray() { comma(); out += '['; fresh_ = true; return *this; }
    Json& closeArray() { out += ']'; fresh_ = false; return *this; }
    Json& value(bool b) { comma(); out += b ? "true" : "false"; return *this; }
    Json& value(long long n) { comma(); out += std::to_string(n); return *this; }
    // Without this overload a plain int would be ambiguous between bool, long long and float.
    Json& value(int n) { return value(static_cast<long long>(n)); }
    Json& value(float f) {
        comma();
        char buffer[32];
        // Shortest text that reads back as the same float: 2.8f prints "2.8".
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
        // to_chars writes no terminating null, so the end of the text has to come from result.ptr.
        out.append(buffer, result.ptr);
        return *this;
    }
    Json& null() { comma(); out += "null"; return *this; }
    Json& value(const std::string& s) { comma(); string(s); return *this; }
    // Without this overload a string literal would convert to bool rather than std::string, and
    // print as true.
    Json& value(const char* s) { comma(); string(s); return *this; }

private:
    bool fresh_ = true;

    void comma() {
        if (!fresh_) out += ',';
        fresh_ = false;
    }
    void string(const std::string& s) {
        out += '"';
        // The bytes are read as unsigned so that those from 0x80 up, negative where char is
        // signed, do not pass for control characters. They are copied unchanged.
        for (unsigned char c : s) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
        out += '"';
    }
};

// The looks are stacked 32 px apart in the bar picture.
int lookOf(const sf::Sprite& bar) { return bar.getTextureRect().top / 32; }

}  // namespace

// The order of the tests decides: a negative iteration is startup whatever the other flags say,
// and a death sequence hides the run or menu beneath it. inMainMenu counts only while the game
// waits to start.
const char* phaseName(const Game& game) {
    if (game.iteration < 0) return "startup";
    if (game.inDeathSequence) return "death";
    if (!game.waitingToStart) return "run";
    return game.inMainMenu ? "menu" : "settings";
}

// Returns the object without a line end; the caller adds it.
std::string traceLine(const Game& game, const PictureInfo& info) {
    Json j;
    j.open();
    j.key("picture").value(info.picture);
    j.key("time").value(info.timeUs);
    j.key("iteration").value(static_cast<long long>(game.iteration));
    j.key("phase").value(phaseName(game));

    const sf::Vector2f position = game.craft.getPosition();
    j.key("craft").open();
    j.key("x").value(position.x);
    j.key("y").value(position.y);
    j.key("rotation").value(game.craft.getRotation());
    // 1 only when the craft shows the second of its frames; any other rectangle reports 0.
    j.key("frame").value(game.craft.getTextureRect() == game.craftFrames[1] ? 1 : 0);
    j.key("image").value(game.craftImage);
    j.close();

    j.key("tilt").value(static_cast<int>(game.tilt));
    j.key("driftSpeed").value(game.driftSpeed);
    j.key("facingLeft").value(game.facingLeft);
    j.key("pressLatch").value(game.pressLatch);
    j.key("waitingToStart").value(game.waitingToStart);
    j.key("inMainMenu").value(game.inMainMenu);
    j.key("score").value(static_cast<long long>(game.score));
    j.key("scoreText").value(game.scoreText.getString().toAnsiString());
    j.key("difficulty").value(static_cast<int>(game.difficulty));
    j.key("selectedRow").value(static_cast<int>(game.selectedRow));
    j.key("difficultyChoice").value(static_cast<int>(game.difficultyChoice));
    j.key("sfxLevel").value(static_cast<int>(game.sfxLevel));
    j.key("musicLevel").value(static_cast<int>(game.musicLevel));

    // May be null. In that case "rows" is an empty array, because the loop condition also tests
    // the pointer, while the field's other keys are written as null.
    const ObstacleField* field = game.field.get();
    j.key("rows").openArray();
    for (int row = 0; row < 3 && field; ++row) {
        j.open();
        j.key("leftX").value(field->leftBars[row].getPosition().x);
        j.key("rightX").value(field->rightBars[row].getPosition().x);
        // The row's height and look are read from the left bar alone; the right bar adds only its
        // x.
        j.key("y").value(field->leftBars[row].getPosition().y);
        // A texture rectangle starting at 64 px gives look 64 / 32 = 2.
        j.key("look").value(lookOf(field->leftBars[row]));
        j.key("counted").value(field->rowCounted[row]);
        j.close();
    }
    j.closeArray();
    if (field) {
        j.key("swingAngle").value(field->swingAngle);
        j.key("swingRising").value(field->swingRising);
        j.key("groundY").value(field->ground.getPosition().y);
        j.key("fallSpeed").value(static_cast<long long>(field->fallSpeed));
        j.key("hammers").openArray();
        for (const sf::Sprite& hammer : field->hammers) {
            j.open();
            j.key("x").value(hammer.getPosition().x);
            j.key("y").value(hammer.getPosition().y);
            j.key("rotation").value(hammer.getRotation());
            j.close();
        }
        j.closeArray();
    } else {
        // Same keys as in the branch above, so a reader finds them in every line. A key added to
        // one branch belongs in the other too.
        j.key("swingAngle").null();
        j.key("swingRising").null();
        j.key("groundY").null();
        j.key("fallSpeed").null();
        j.key("hammers").null();
    }
    // These two are not members of `game` but are read from outside it, so the line also depends
    // on their values at the time of the call.
    j.key("lastScore").value(static_cast<long long>(lastScore));
    j.key("scoredThisFrame").value(scoredThisFrame);

    j.key("sounds").openArray();
    for (const char* sound : info.sounds) j.value(sound);
    j.closeArray();
    j.key("volumes").open();
    j.key("sfx").value(game.sfxVolume);
    j.key("music").value(game.musicVolume);
    j.close();
    j.key("audioAvailable").value(game.audioAvailable);
    // The music's status is asked for only when audio is available; otherwise this is false.
    j.key("musicPlaying")
        .value(game.audioAvailable && game.backgroundMusic.getStatus() == sf::SoundSource::Playing);

    j.key("bestScores").openArray();
    for (std::int32_t best : game.bestScores) j.value(static_cast<long long>(best));
    j.closeArray();
    j.key("bestScoreLines").openArray();
    for (const std::string& line : game.bestScoreLines) j.value(line);
    j.closeArray();
    j.key("bestScoresChanged").value(game.bestScoresChanged);
    // The key is written once, and then exactly one of the two branches supplies its value: the
    // score, or null when there is none.
    j.key("newHighScore");
    if (game.newHighScore)
        j.value(*game.newHighScore);
    else
        j.null();
    j.key("hintString").value(game.hintString);
    j.key("windowOpen").value(game.window.isOpen());

    j.key("texts").open();
    // Each text becomes an object under its own name, in the order namedTexts gives.
    for (const auto& [name, text] : namedTexts(game)) {
        const sf::Color c = text->getFillColor();
        j.key(name.c_str()).open();
        j.key("string").value(text->getString().toAnsiString());
        j.key("color").openArray();
        // Red, green, blue, alpha, each from 0 to 255: opaque white is [255,255,255,255].
        j.value(static_cast<int>(c.r)).value(static_cast<int>(c.g));
        j.value(static_cast<int>(c.b)).value(static_cast<int>(c.a));
        j.closeArray();
        j.key("size").value(static_cast<int>(text->getCharacterSize()));
        j.key("position").openArray();
        j.value(text->getPosition().x).value(text->getPosition().y);
        j.closeArray();
        // The style is a set of bits, so bold is reported even when combined with another style.
        j.key("bold").value((text->getStyle() & sf::Text::Bold) != 0);
        j.close();
    }
    j.close();

    j.key("draws").openArray();
    for (const char* name : info.draws) j.value(name);
    j.closeArray();
    j.close();
    return j.out;
}
