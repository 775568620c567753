// Recordings in the page. The best run of each difficulty is kept in the
// browser's store beside the best scores, by the desktop's own keeper
// (BestRunKeeper, src/system/sessions.hpp) in the store's folder, so the
// files are the desktop's bytes at the desktop's moments; the page offers
// each kept run to watch and to download, and a recording dropped on the
// page (made here or on the desktop) is watched the same way.
//
// Watching shows a recording in the game's view at its real speed, as
// `vantrel --watch` does: the core's CheckedPlayback on the page's device,
// every step held to its check, nothing stored. The game itself waits,
// paused, and goes on when the watching is over.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "loop.hpp"
#include "page.hpp"
#include "recording.hpp"

class Watching {
public:
    // The recording in `bytes`, called `name` on the page, to be shown on
    // `page` at the steps of `clock`; nothing, with the page's line for it
    // in `refusal` (the desktop's words), when it is not a recording this
    // game can play. Refused before anything shows.
    static std::unique_ptr<Watching> of(std::string bytes, const std::string& name, Page& page,
                                        StepClock& clock, std::string& refusal);

    Watching(const Watching&) = delete;
    Watching& operator=(const Watching&) = delete;

    // The next picture: one step on the recording's sample, checked, drawn
    // and heard, its hold given to `clock`. False, having shown nothing,
    // when the watching is over: the recording's end, its session's end, a
    // disagreement, or the player left.
    bool next();
    void leave() { playback_.leave(); }

    const std::string& name() const { return name_; }
    const GameState& game() const { return game_; }
    const Frame& frame() const { return frame_; }
    long long pictures() const { return device_.pictures(); }
    bool left() const { return playback_.left(); }
    const CheckedPlayback& playback() const { return playback_; }

private:
    Watching(Recording recording, std::string name, Page& page, StepClock& clock);

    Recording recording_;
    std::string name_;
    PageDevice device_;
    CheckedPlayback playback_;
    GameState game_;
    Frame frame_;
};

// The page's part: its best-run controls show what the store holds (a
// path for each difficulty, "" where none is kept), its status line says
// `line` ("" for its usual note; a refusal or a disagreement stands out),
// and window.vantrel.lastWatch tells how the last watching ended (for the
// tests).
void showKeptRuns(const std::string (&paths)[3]);
enum class Said { note, refusal };
void sayOnPage(const std::string& line, Said said = Said::note);
void reportWatching(const Watching& watching);
