// The menu keys of controllers and page buttons (controls.hpp), fed to the
// real rules picture by picture at sixty a second: one Back button goes both
// ways between the menus without bouncing, and quick taps each count where
// the same keys on a keyboard would be dropped.
#include "controls.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controllers.hpp"
#include "game.hpp"
#include "headless.hpp"
#include "shell.hpp"
#include "support.hpp"

namespace {

// What is held in one picture: the page's buttons and the pads.
struct Held {
    bool buttons[menuKeyCount] = {};
    PadReading pad;
};

class Controls : public ::testing::Test {
protected:
    InScratchDir scratch;
    GameState game;
    MenuKeyFeed feed;
    std::int64_t nowUs = 0;
    std::vector<std::string> screens;  // the screen after each picture
    bool heldBefore[menuKeyCount] = {};

    void SetUp() override {
        Frame frame;
        Sample sample;
        step(game, sample, frame);
        sample.assets = readAssetFacts("data");
        step(game, sample, frame);
        ASSERT_TRUE(game.field.has_value());
        // Long enough on the menu for any key to be taken.
        for (int i = 0; i < 30; ++i) picture({});
        screens.clear();
    }

    // One picture with `held` down; a button goes down in it when it was up
    // in the picture before (a tap a picture long).
    void picture(const Held& held) {
        ControlReading controls;
        controls.pad = held.pad;
        for (int k = 0; k < menuKeyCount; ++k) {
            controls.held[k] = held.buttons[k];
            controls.tapped[k] = held.buttons[k] && !heldBefore[k];
            heldBefore[k] = held.buttons[k];
        }
        Sample sample;
        sample.nowUs = nowUs;
        feed.feed(game, nowUs, controls, sample.keys);
        Frame frame;
        step(game, sample, frame);
        nowUs += 16667;
        screens.push_back(!game.waitingToStart ? "run" : game.inMainMenu ? "menu" : "settings");
    }
    void hold(const Held& held, int pictures) {
        for (int i = 0; i < pictures; ++i) picture(held);
    }
    // The screens shown, each change once.
    std::vector<std::string> changes() const {
        std::vector<std::string> seen;
        for (const std::string& s : screens)
            if (seen.empty() || seen.back() != s) seen.push_back(s);
        return seen;
    }
};

Held back() {
    Held h;
    h.pad.back = true;
    return h;
}

Held button(MenuKey key) {
    Held h;
    h.buttons[key] = true;
    return h;
}

}  // namespace

TEST_F(Controls, BackOpensTheSettingsFromTheMenuAndLeavesThemAndNeverBouncesWhileHeld) {
    // Held a whole second each way: a key read on both screens would go
    // back and forth every fifth of a second.
    hold(back(), 60);
    EXPECT_EQ(changes(), (std::vector<std::string>{"settings"}));
    hold({}, 5);
    hold(back(), 60);
    EXPECT_EQ(changes(), (std::vector<std::string>{"settings", "menu"}));
    EXPECT_EQ(game.hintString, "Click enter to get into options");
}

TEST_F(Controls, BackInARunIsNothingEvenHeldIntoTheMenuAfterwards) {
    Held press;
    press.pad.press = true;
    picture(press);
    ASSERT_EQ(screens.back(), "run");
    // Back goes down in the run and stays down through the death and the
    // menu that follows it.
    Held both = back();
    while (!game.waitingToStart || game.stage != Stage::frame) {
        picture(both);
        ASSERT_LT(screens.size(), 5000u) << "the run never ended";
    }
    hold(back(), 30);
    EXPECT_EQ(screens.back(), "menu");
}

TEST_F(Controls, QuickTapsOnTheButtonsAreEachTakenOnce) {
    picture(button(menuEnter));
    ASSERT_EQ(screens.back(), "settings");
    // Two taps on Down a picture long and three pictures apart, well inside
    // the fifth of a second the menus wait between keys: the highlight goes
    // down twice, no further, and no key is taken twice.
    hold({}, 13);
    picture(button(menuDown));
    hold({}, 3);
    picture(button(menuDown));
    hold({}, 40);
    EXPECT_EQ(game.selectedRow, 2);
    // Back, then Settings at once after it: Return is taken as soon as the
    // menus would take it, a tenth of a second after BackSpace.
    picture(button(menuBackSpace));
    picture(button(menuEnter));
    hold({}, 20);
    EXPECT_EQ(changes(), (std::vector<std::string>{"settings", "menu", "settings"}));
}

TEST_F(Controls, AHeldButtonOrStickRepeatsAsAHeldKeyDoes) {
    picture(button(menuEnter));
    hold({}, 13);
    // Right on the difficulty for a second: a step every fifth of a second
    // and a little more, stopping at hard.
    Held right;
    right.pad.right = true;
    const Difficulty before = game.difficultyChoice;
    hold(right, 14);
    EXPECT_EQ(game.difficultyChoice, before + 1);
    hold(right, 60);
    EXPECT_EQ(game.difficultyChoice, 2);
}

// SFML's numbering, by the pads' two common layouts.
TEST(DesktopControllers, BackIsTheLayoutsOwnButtonAndEveryOtherButtonIsThePress) {
    struct Case {
        const char* pad;
        unsigned int buttons;
        unsigned int held;
        bool back, press;
    };
    const Case cases[] = {
        {"Xbox-style, Back", 11, 6, true, false},
        {"Xbox-style, A", 11, 0, false, true},
        {"Xbox-style, Start", 11, 7, false, true},
        {"Xbox-style, its maker's button", 11, 8, false, true},
        {"PlayStation-style, Share", 13, 8, true, false},
        {"PlayStation-style, the right trigger", 13, 7, false, true},
        {"PlayStation-style, Options", 13, 9, false, true},
    };
    for (const Case& c : cases) {
        bool buttons[32] = {};
        buttons[c.held] = true;
        const PadReading pad = controllerKeys(c.buttons, buttons, 0, 0, 0, 0);
        EXPECT_EQ(pad.back, c.back) << c.pad;
        EXPECT_EQ(pad.press, c.press) << c.pad;
    }
}

TEST(DesktopControllers, TheDPadAndTheLeftStickPastHalfWayAreTheArrows) {
    struct Case {
        const char* what;
        float x, y, povX, povY;
        bool left, right, up, down;
    };
    const Case cases[] = {
        {"at rest", 0, 0, 0, 0, false, false, false, false},
        {"the stick drifting", 30, -49, 0, 0, false, false, false, false},
        {"the stick up (Y negative)", 0, -80, 0, 0, false, false, true, false},
        {"the stick down and right", 60, 60, 0, 0, false, true, false, true},
        {"the d-pad up (PovY positive)", 0, 0, 0, 100, false, false, true, false},
        {"the d-pad left", 0, 0, -100, 0, true, false, false, false},
    };
    const bool none[11] = {};
    for (const Case& c : cases) {
        const PadReading pad = controllerKeys(11, none, c.x, c.y, c.povX, c.povY);
        EXPECT_EQ((std::vector<bool>{pad.left, pad.right, pad.up, pad.down}),
                  (std::vector<bool>{c.left, c.right, c.up, c.down}))
            << c.what;
        EXPECT_FALSE(pad.press || pad.back) << c.what;
    }
}
