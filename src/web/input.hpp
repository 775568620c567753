// The browser's keys as the rules' Keys: the keyboard, the mouse's left
// button, touch (a tap on the page outside its buttons is the press), the
// page's own buttons for the menus, and the Gamepad API. Space, the left
// button, a tap and a pad's press buttons each feed their own key of the
// sample, and the rules join them into one press with one latch, as on the
// desktop; the page's buttons and a pad's d-pad, left stick and Back feed
// the keys that Return, BackSpace and the arrows feed (controls.hpp).
//
// A key is down in a sample when it is held then, or was pressed since the
// last sample: a tap or a click shorter than a refresh still counts once.
#pragma once

#include <cstdint>

#include "controls.hpp"
#include "game.hpp"

class Speakers;

// One pad by the Gamepad API's standard layout: buttons 0 to 3 the face, 4
// to 7 the shoulders and triggers, 8 Back, 9 Start, 10 and 11 the sticks'
// clicks, 12 to 15 the d-pad (up, down, left, right), 16 the maker's own
// button, which the system keeps; axes 0 and 1 the left stick. A pad of
// another layout is read as the page read every pad before: any button is
// the press.
PadReading gamepadKeys(bool standard, const bool* buttons, int buttonCount, const double* axes,
                       int axisCount);

class Input {
public:
    // Listens on the window (keys), on `pressArea` (mouse and touch; the
    // page, whose buttons keep their own presses) and on the document
    // (releases anywhere), and on the page's menu buttons. Every press also
    // lets the page's audio go.
    void listen(const char* pressArea, Speakers* speakers);
    // The keys for the next step.
    Keys sample();
    // The pads and the menu buttons for the next step.
    ControlReading controls();

    // What the event handlers keep; public for them alone.
    enum Source { space, mouse, touch, enter, backSpace, left, right, up, down, sourceCount };
    void press(Source source);
    void release(Source source);
    void releaseAll();
    // A page button's menu key, held or let go.
    void pressButton(MenuKey key);
    void releaseButton(MenuKey key);
    Speakers* speakers = nullptr;

private:
    bool held_[sourceCount] = {};
    bool pressedSince_[sourceCount] = {};
    bool buttonHeld_[menuKeyCount] = {};
    bool buttonTapped_[menuKeyCount] = {};
};
