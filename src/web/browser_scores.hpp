// The best scores in the browser: the desktop's score file and its rules,
// in a folder that Emscripten's IDBFS keeps in the browser's IndexedDB.
// The file is read, made and stored by the game's own ScoreStore
// (src/system/scorefile.hpp: this is its one user in the web build), so the
// three lines, the merge that never lowers a best and the reading of odd
// lines are the desktop's. The folder is read from the browser's store
// before the game starts, and written back after every change, so a best
// survives a reload, a restart of the browser and a closed tab. The best
// runs are kept in the same folder (see watch.hpp), and stored with it.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "game.hpp"
#include "loop.hpp"
#include "scorefile.hpp"

// The score file's path inside the page's file system.
constexpr const char* browserScoreFile = "/scores/score.save";

class BrowserScores final : public ScoreStorage {
public:
    // Mounts the folder and asks for its stored contents; ready() once in.
    void mount();
    bool ready() const { return ready_; }
    // Called once they are in.
    void whenReady(std::function<void()> then) { whenReady_ = std::move(then); }
    // The browser's store holds every change made so far.
    bool settled() const { return ready_ && !syncing_ && !dirty_; }

    // Start-up: the file made with three "0" lines when there is none, as
    // soon as the stored scores are in (a file made before would hide them).
    void open() override;
    ScoreFileRead read() override { return scores_.read(); }
    void store(const std::string (&lines)[3]) override;
    // Another file of the folder changed (a best run kept beside the
    // scores): the browser's store is brought up to date.
    void save();

    // The browser's answers, for the page's callbacks alone.
    void loaded();
    void saved();

private:
    ScoreStore scores_{browserScoreFile};
    bool ready_ = false;
    bool syncing_ = false;
    bool dirty_ = false;
    bool openWhenReady_ = false;
    std::function<void()> whenReady_;
};
