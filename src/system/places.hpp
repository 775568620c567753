// Places: which data folder the game reads its assets from, and where it
// keeps the player's score file. Settled once, before start-up.
//
// The data folder is the first of these that holds the game's files:
//   1. data/ in the current directory (the repository's root, and every
//      scratch folder the tests make);
//   2. the source tree's data/, for a program started from its build tree;
//   3. <prefix>/share/vantrel/data, for a program installed as
//      <prefix>/bin/vantrel: found from the executable itself, so an
//      installed tree (or an unpacked package) works wherever it lies.
// With none of them, the game says where it looked and goes on with data/
// in the current directory, blank and silent where the files are missing.
//
// The score file lies in the data folder, as it always did, except for an
// installed game: its data folder may be read-only and is shared by every
// player, so each player's bests go to $XDG_DATA_HOME/vantrel/score.save.
// Which rule found the folder decides this, not a permission test.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct Places {
    std::string dataDir;    // assets are read as dataDir + "/" + name
    std::string scoreFile;  // empty when no place for it can be named
    bool installed = false;
    bool found = true;                // false: none held the game's files
    std::vector<std::string> looked;  // every data folder tried, in order
};

// What the lookup needs to know of the machine, so it can be tested as a table.
struct PlaceFacts {
    std::string executable;  // the program's own path (/proc/self/exe)
    std::string buildDir;    // the build tree the program was built in
    std::string sourceData;  // that build's source tree's data folder
    std::string xdgDataHome;
    std::string home;
    // Whether a folder holds the game's files.
    std::function<bool(const std::string& folder)> holdsGameFiles;
};

Places findPlaces(const PlaceFacts& facts);

// The facts of this process and this machine, and the folder test below.
PlaceFacts thisMachine();
// True when `folder` holds at least one of the game's asset files: a data
// folder with a file damaged or missing is still the game's.
bool holdsGameFiles(const std::string& folder);

// What a program does before it starts the game: the places found on this
// machine; when none held the game's files, one line on standard error,
// headed by `program`, naming every folder tried; for an installed game,
// the player's score folder made. An unwritable place is no worse than an
// unwritable score file: the game plays on with the bests it can read.
Places settlePlaces(const char* program);

// Makes the folder of `scoreFile` (and the folders above it that are
// missing) with mode 0700, as the XDG rules ask for a user's data.
// False when it cannot.
bool makeScoreFolder(const std::string& scoreFile);
