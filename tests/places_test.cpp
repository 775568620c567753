// Where the game looks for its data and keeps the player's scores: the
// lookup as a table over real folders, and the score folder's making.
#include "places.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support.hpp"

namespace {

// Checks the data lookup and the score folder against real files in a scratch directory, so no
// result depends on the machine's own folders. The first test lays out a build tree, a source tree
// and an installed prefix side by side, then feeds findPlaces one set of facts per case. The other
// two exercise the helpers alone: holdsGameFiles, which the lookup also receives as its test for a
// folder, and makeScoreFolder, which prepares the place for a score file. Each test makes its own
// scratch directory and uses paths relative to it.
TEST(Places, TheDataFolderAndTheScoreFileFollowTheRuleThatFoundThem) {
    InScratchDir scratch;  // the current directory, with data/
    const fs::path root = scratch.dir();
    const fs::path build = root / "build", source = root / "source", prefix = root / "opt/vantrel";
    fs::create_directories(build);
    fs::create_directories(source / "data");
    writeFile(source / "data/f1.ttf", "a font");
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/vantrel/data");
    writeFile(prefix / "share/vantrel/data/B0.png", "a picture");

    struct Case {
        const char* name;
        bool dataHere;
        std::string executable, xdg, home;
        std::string dataDir, scoreFile;
        bool installed, found;
    } cases[] = {
        {"current directory with data", true, (build / "vantrel").string(), "", "/h", "data",
         "data/score.save", false, true},
        {"a build tree's program", false, (build / "vantrel").string(), "", "/h",
         (source / "data").string(), (source / "data/score.save").string(), false, true},
        {"an installed program, XDG_DATA_HOME set", false, (prefix / "bin/vantrel").string(), "/x",
         "/h", (prefix / "share/vantrel/data").string(), "/x/vantrel/score.save", true, true},
        {"installed, XDG_DATA_HOME unset or empty", false, (prefix / "bin/vantrel").string(), "",
         "/h", (prefix / "share/vantrel/data").string(), "/h/.local/share/vantrel/score.save", true,
         true},
        {"installed, XDG_DATA_HOME relative", false, (prefix / "bin/vantrel").string(), "rel/share",
         "/h", (prefix / "share/vantrel/data").string(), "/h/.local/share/vantrel/score.save", true,
         true},
        {"installed, no home at all", false, (prefix / "bin/vantrel").string(), "", "",
         (prefix / "share/vantrel/data").string(), "", true, true},
        {"a program elsewhere, no data anywhere", false, (root / "elsewhere/bin/vantrel").string(),
         "", "/h", "data", "data/score.save", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The current directory wins over the other places, so its data folder has to be out of
        // the way for the remaining cases. It is renamed rather than deleted, and put back right
        // after the lookup, so that each case starts from the same layout.
        if (c.dataHere)
            fs::create_directories(root / "data");
        else
            fs::rename(root / "data", root / "away");
        // The lookup gets the real folder test, so the font under source and the picture under the
        // prefix are what make those two folders count as found.
        PlaceFacts facts{c.executable, build.string(), (source / "data").string(),
                         c.xdg,        c.home,         holdsGameFiles};
        const Places places = findPlaces(facts);
        if (!c.dataHere) fs::rename(root / "away", root / "data");
        EXPECT_EQ(places.dataDir, c.dataDir);
        EXPECT_EQ(places.scoreFile, c.scoreFile);
        EXPECT_EQ(places.installed, c.installed);
        EXPECT_EQ(places.found, c.found);
        if (!c.found) {
            // The one line the game prints names every place it looked.
            EXPECT_EQ(places.looked,
                      std::vector<std::string>(
                          {"data", (root / "elsewhere/share/vantrel/data").string()}));
        }
    }
}

TEST(Places, AFolderHoldsTheGamesFilesWhenAnyOfThemIsThere) {
    InScratchDir scratch;
    EXPECT_TRUE(holdsGameFiles("data"));
    for (const auto& entry : fs::directory_iterator("data"))
        if (entry.path().filename() != "hammer.png") fs::remove(entry.path());
    EXPECT_TRUE(holdsGameFiles("data")) << "one file left: still the game's, damaged";
    fs::remove("data/hammer.png");
    // The name alone would match a game picture, so this fails if the check asks only whether the
    // path exists.
    fs::create_directory("data/B0.png");
    EXPECT_FALSE(holdsGameFiles("data")) << "a folder of that name is no picture";
    EXPECT_FALSE(holdsGameFiles("nowhere"));
}

TEST(Places, TheScoreFolderIsMadeForTheOwnerAloneOrNotAtAll) {
    InScratchDir scratch;
    const fs::path home = scratch.dir() / "home";
    // Nothing below the scratch directory exists yet, so this one call has to create the whole
    // chain of parents. The score file itself is not needed.
    ASSERT_TRUE(makeScoreFolder((home / ".local/share/vantrel/score.save").string()));
    for (const fs::path& folder : {home / ".local", home / ".local/share/vantrel"}) {
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0) << folder;
        // The mask drops the file type bits that stat returns along with the permissions. Checking
        // .local as well as the last folder proves that parents made on the way are private too.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
    EXPECT_TRUE(makeScoreFolder((home / ".local/share/vantrel/score.save").string()))
        << "already there";

    // A file where a folder should be, and no place at all: no folder, no crash.
    writeFile(scratch.dir() / "plain", "x");
    EXPECT_FALSE(makeScoreFolder((scratch.dir() / "plain/vantrel/score.save").string()));
    EXPECT_FALSE(makeScoreFolder(""));
}

}  // namespace
