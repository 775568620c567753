// What the page gives the game, whichever way it runs: the screen, the
// speakers, the keys and the score store, made once in main; the assets'
// loading as both ways do it; and what the page shows of the game's state
// to whoever watches it (window.vantrel: the browser tests, the benchmark).
#pragma once

#include <string>

#include "browser_scores.hpp"
#include "input.hpp"
#include "screen.hpp"
#include "speakers.hpp"

struct Page {
    Screen screen;
    Speakers speakers;
    Input input;
    BrowserScores store;
    // Where the page preloads the game's files.
    std::string dataDir = "/data";
};

// Every picture decoded into its texture; what the rules need to know of
// them (a picture that failed is 0 x 0), as the desktop and the headless
// back-end find them: with stb_image, as SFML decodes them too.
AssetFacts loadPictures(Page& page);

// The game as played decodes its pictures with the browser's own decoder
// instead, off the page's thread and from the moment the page starts, so
// the loading has little left to do. Started once; done when every picture
// is decoded or has failed, and at once where the browser has no such
// decoder (then the pictures are taken as loadPictures takes them).
void startBrowserDecodes(const Page& page);
bool browserDecodesDone();
AssetFacts takeBrowserPictures(Page& page);

// window.vantrel after each picture: the mode ("play", "trace" or
// "watch"), the phase, the pictures shown so far, the frame loop's
// iteration, the best score lines and whether the store has them.
void publishState(const Page& page, const char* mode, const GameState& game, long long pictures);

// The two ways to run: played by a person, or a replay script's keys on
// the replay tool's virtual clock with the trace in the console.
void startPlay(Page& page);
void startTrace(Page& page, const std::string& scriptName);
