// Places. See places.hpp.
#include "places.hpp"

#include <cstdio>
#include <cstdlib>

#include "asset_table.hpp"
#include "files.hpp"

namespace {

// Text only, the disk is not asked: "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".".
// "/" and "." are their own parents, which is what ends the climb in makeScoreFolder.
std::string parentOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether `path` lies inside `folder` (both absolute, without "." or "..").
bool inside(const std::string& path, const std::string& folder) {
    // An empty folder holds nothing: `buildDir` is empty when no build tree was compiled in or it
    // no longer resolves. The size test also keeps the index below in range.
    if (folder.empty() || path.size() <= folder.size()) return false;
    // The slash test keeps "/src/build2/game" from counting as inside "/src/build".
    return path.compare(0, folder.size(), folder) == 0 &&
           (folder.back() == '/' || path[folder.size()] == '/');
}

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

Places findPlaces(const PlaceFacts& facts) {
    Places places;
    // Noted before it is tested, so `looked` also names the folders that failed, and its last
    // entry is the one just tried.
    const auto tryFolder = [&](const std::string& folder) {
        places.looked.push_back(folder);
        return facts.holdsGameFiles(folder);
    };

    if (tryFolder("data")) {
        places.dataDir = "data";
    } else if (inside(facts.executable, facts.buildDir) && tryFolder(facts.sourceData)) {
        places.dataDir = facts.sourceData;
    } else if (!facts.executable.empty() &&
               tryFolder(parentOf(parentOf(facts.executable)) + "/share/vantrel/data")) {
        // For /usr/bin/vantrel, two steps up give /usr, so this is /usr/share/vantrel/data.
        places.dataDir = places.looked.back();
        places.installed = true;
    } else {
        // `installed` stays false here, so the score file becomes data/score.save.
        places.dataDir = "data";
        places.found = false;
    }

    if (!places.installed) {
        places.scoreFile = places.dataDir + "/score.save";
    } else {
        // A relative XDG_DATA_HOME is to be ignored, as an unset or empty one.
        const std::string& xdg = facts.xdgDataHome;
        // With neither variable absolute, `scoreFile` stays empty, and makeScoreFolder then
        // returns false at once.
        if (!xdg.empty() && xdg[0] == '/')
            places.scoreFile = xdg + "/vantrel/score.save";
        else if (!facts.home.empty() && facts.home[0] == '/')
            places.scoreFile = facts.home + "/.local/share/vantrel/score.save";
    }
    return places;
}

bool holdsGameFiles(const std::string& folder) {
    for (const AssetFile& file : assetFiles)
        if (isPlainFile(folder + "/" + file.name)) return true;
    return false;
}

PlaceFacts thisMachine() {
    PlaceFacts facts;
    facts.executable = executablePath();
#ifdef VANTREL_BUILD_DIR
    // As the system names the executable: without links.
    facts.buildDir = realPath(VANTREL_BUILD_DIR);
    facts.sourceData = VANTREL_SOURCE_DATA_DIR;
#endif
    facts.xdgDataHome = env("XDG_DATA_HOME");
    facts.home = env("HOME");
    facts.holdsGameFiles = holdsGameFiles;
    return facts;
}

Places settlePlaces(const char* program) {
    const Places places = findPlaces(thisMachine());
    if (!places.found) {
        std::string looked;
        for (const std::string& folder : places.looked)
            looked += (looked.empty() ? "" : ", ") + folder;
        std::fprintf(stderr, "%s: the game's files are in none of %s; going on with data/ here\n",
                     program, looked.c_str());
    }
    if (places.installed) makeScoreFolder(places.scoreFile);
    return places;
}

bool makeScoreFolder(const std::string& scoreFile) {
    if (scoreFile.empty()) return false;
    const std::string folder = parentOf(scoreFile);
    // Ends the recursion at the deepest folder that exists, whose mode is left alone.
    if (isFolder(folder)) return true;
    // The folder is passed as if it were the file, so each call makes the level above first.
    if (folder != parentOf(folder) && !makeScoreFolder(folder)) return false;
    return makeFolder(folder, 0700);
}
