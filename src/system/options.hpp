// The game's command line. No argument at all is the game as it always was:
// full screen, nothing printed. The options are for players who start it
// from a menu or a terminal: a window instead of the whole screen, the usage
// and the version.
#pragma once

#include <string>

struct Options {
    enum class Action { play, help, version, refuse };
    Action action = Action::play;
    bool windowed = false;
    unsigned int width = 1920, height = 1080;
    std::string problem;   // for `refuse`: what was wrong, naming the argument
    std::string recordTo;  // --record FILE: the session written there as it is played
    std::string watch;     // --watch FILE: a recording shown instead of a game
};

Options parseOptions(int argc, const char* const* argv);

// The usage and the controls, as --help prints them.
std::string usageText();
