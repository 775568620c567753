// The menu keys that come from a game controller, and from a page's own
// buttons in a browser: what they feed into the keys the keyboard's Return,
// BackSpace and arrows feed, so the rules never know where a key came from.
//
// Two things set them apart from keys on a keyboard. A controller has one
// button for both ways between the menus (Back, Select or View): it means
// Return on the main menu and BackSpace on the settings screen, decided the
// moment it goes down and kept while it is held, so holding it across the
// change of screen never turns straight back (Return is not read on the
// settings screen, nor BackSpace on the menu). And a key tapped and let go
// before the menus would take it (they take one only so long after the last
// one) stays down until they would, so a thumb's quick taps each count.
#pragma once

#include <cstdint>

struct GameState;
struct Keys;

// What a controller's buttons and axes give, whatever its numbering.
struct PadReading {
    bool press = false;  // the face buttons, the shoulders, Start: the game's press
    bool back = false;   // Back / Select / View
    bool left = false, right = false, up = false, down = false;  // d-pad or left stick

    PadReading& operator|=(const PadReading& other);
};

// A stick counts as an arrow once tilted past half way, so a stick at rest,
// or drifting a little, is none.
constexpr double stickArrowAt = 0.5;

enum class BackMeans : std::uint8_t { nothing, enter, backSpace };
// What Back means when it goes down in the step about to run on `game`.
BackMeans backMeans(const GameState& game);

// The menu keys, in the order of their fields in Keys.
enum MenuKey { menuEnter, menuBackSpace, menuLeft, menuRight, menuUp, menuDown, menuKeyCount };

// What a back-end's controllers and menu buttons give for one sample.
struct ControlReading {
    PadReading pad;                  // the controllers as they are now
    bool held[menuKeyCount] = {};    // the keys the page's buttons hold now
    bool tapped[menuKeyCount] = {};  // pressed on them since the last reading
};

class MenuKeyFeed {
public:
    // Adds the menu keys of `controls` to `keys` for the step about to run
    // on `game` at `nowUs`, and the controllers' press.
    void feed(const GameState& game, std::int64_t nowUs, const ControlReading& controls,
              Keys& keys);

private:
    bool padWasDown_[menuKeyCount] = {};
    bool owed_[menuKeyCount] = {};  // pressed, not yet down at a moment the menus take it
    bool backWasDown_ = false;
    BackMeans back_ = BackMeans::nothing;
};
