// The X display the window needs: asked for before anything is made, so a
// machine without one gets a plain sentence instead of the library's abort,
// and watched afterwards, so a display that goes away ends the game cleanly.
#pragma once

#include <string>

// Why no window can be opened here ("no X display (DISPLAY is unset)", ...),
// or "" when one can: there is a display to reach and it offers OpenGL.
// A display found is held open from then on, for the program's life, so
// that the X server cannot reset between the check and the window.
std::string displayProblem();

// From now on a display that goes away (its server killed, the session
// ended) ends the program at once with `status`, after one line on standard
// error. Nothing is left to save by then: a new best is stored as soon as
// it is known.
void endWhenTheDisplayGoes(const char* program, int status);
