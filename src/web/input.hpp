// The browser's keys as the rules' Keys: the keyboard, the mouse's left
// button, touch (a tap anywhere on the page is the press) and the Gamepad
// API (any button of any pad). Space, the left button, a tap and a pad's
// button each feed their own key of the sample, and the rules join them
// into one press with one latch, as on the desktop.
//
// A key is down in a sample when it is held then, or was pressed since the
// last sample: a tap or a click shorter than a refresh still counts once.
#pragma once

#include "game.hpp"

class Speakers;

class Input {
public:
    // Listens on the window (keys), on `pressArea` (mouse and touch; the
    // page, whose full-screen button keeps its own presses) and on the
    // document (releases anywhere). Every press also lets the page's audio go.
    void listen(const char* pressArea, Speakers* speakers);
    // The keys for the next step.
    Keys sample();

    // What the event handlers keep; public for them alone.
    enum Source { space, mouse, touch, enter, backSpace, left, right, up, down, sourceCount };
    void press(Source source);
    void release(Source source);
    void releaseAll();
    Speakers* speakers = nullptr;

private:
    bool held_[sourceCount] = {};
    bool pressedSince_[sourceCount] = {};
};
