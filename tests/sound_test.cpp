// Sound: the effects' triggers and their order, what the game really plays
// (OpenAL Soft's wave-file writer), and a machine with no audio output.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

#include "desktop.hpp"
#include "pilot.hpp"
#include "support.hpp"
#include "wave.hpp"

namespace {

TEST(SoundTriggers, APointSoundsForEveryPointAndAHitTwicePerDeath) {
    const PilotRun run = flyThroughGaps("", 2, 3000, true);
    ASSERT_GE(run.score, 2);
    const Replay r = runReplay(run.script);
    ASSERT_EQ(r.status, 0) << r.errors;
    long long points = 0, hits = 0, death = -1;
    for (const json& p : r.pictures) {
        for (const std::string s : p["sounds"]) {
            points += s == "point";
            hits += s == "hit";
        }
        if (p["phase"] == "death" && death < 0) death = p["iteration"];
    }
    EXPECT_EQ(points, run.score);
    EXPECT_EQ(hits, 2);
    const auto dying = r.ofIteration(death);
    const auto firstSounds = (*dying.front())["sounds"].get<std::vector<std::string>>();
    ASSERT_FALSE(firstSounds.empty());
    EXPECT_EQ(firstSounds.back(), "hit") << "a point of the same frame sounds before the hit";
}

// ---------------------------------------------------------------- listening

Wave listen(const std::string& script, bool withMusic = true) {
    const fs::path dir = scratchGameDir();
    const fs::path conf = dir / "alsoft.conf";
    writeFile(conf, "[general]\ndrivers=wave\n[wave]\nfile=" + (dir / "out.wav").string() + "\n");
    const auto prepare = [withMusic](const fs::path& gameDir) {
        if (!withMusic) fs::remove(gameDir / "data/background.ogg");
    };
    // The desktop's speakers: only the window mode has any.
    ReplayOptions options{
        prepare, {}, {{"ALSOFT_DRIVERS", "wave"}, {"ALSOFT_CONF", conf.string()}}, {"--window"}};
    options.screen = smallScreen;
    const Replay r = runReplay(script, options);
    EXPECT_EQ(r.status, 0) << r.errors;
    return readWave(dir / "out.wav");
}

// Where a recording's first sound is, in seconds: the recorder starts with
// the output, the song a moment later.
double firstSound(const Wave& w) {
    if (w.channels == 0 || w.rate == 0) return 0.0;
    std::size_t i = 0;
    while (i < w.samples.size() && std::fabs(w.samples[i]) <= 1e-3f) ++i;
    return double(i / w.channels) / w.rate;
}

// Settings: music to 0 % and the effects to `sfx` %, then a run of flips
// that ends before the craft meets anything. On virtual time every flip
// comes within a millisecond or so of real time, and each restarts the one
// flip sound, so the flip is all there is to hear: a hit started in the
// same moment would add to its peak in whatever alignment the mixer's
// periods gave the two, and the peaks of two runs would not compare.
std::string effectsAt(int sfx) {
    std::string s = "6 return\n11 -\n1 down\n11 -\n1 down\n11 -\n48 left\n1 up\n";
    s += sfx == 50 ? "11 -\n1 left\n11 -\n1 left\n" : "11 -\n1 -\n11 -\n1 -\n";
    s += "11 -\n1 backspace\n120 -\n1 space\n";
    for (int i = 0; i < 10; ++i) s += "7 -\n1 space\n";
    return s + "20 -\n";
}

TEST(Listening, TheMusicSoundsFromStartUpAndTheEffectsStepHalvesOnlyTheEffects) {
    const Wave music = listen("90 -\n");
    ASSERT_GT(music.samples.size(), 1000u) << "the wave writer wrote nothing";
    EXPECT_GT(music.rms(), 0.02f) << "the music should be audible from start-up";

    // Without a music file the effects are all there is to hear, however
    // fast the replay runs against the recorder's real time.
    const Wave full = listen(effectsAt(100), false);
    const Wave half = listen(effectsAt(50), false);
    ASSERT_GT(full.peak(), 0.1f) << "the flips should be heard";
    EXPECT_NEAR(half.peak() / full.peak(), 0.5f, 0.1f);

    // The effects' step leaves the music at its own volume. Each recording
    // lasts as long as its run took on the real clock (a tenth of a second or
    // so), and the song is louder in some places than in others: the two are
    // compared over the same stretch of the song, from its first sound on.
    const Wave musicWithHalfEffects =
        listen("6 return\n11 -\n1 down\n11 -\n1 left\n11 -\n1 left\n11 -\n1 backspace\n60 -\n");
    const double from = firstSound(music), otherFrom = firstSound(musicWithHalfEffects);
    const double span =
        std::min(music.seconds() - from, musicWithHalfEffects.seconds() - otherFrom);
    ASSERT_GT(span, 0.02) << "too little music recorded to compare";
    EXPECT_NEAR(musicWithHalfEffects.rmsBetween(otherFrom, otherFrom + span) /
                    music.rmsBetween(from, from + span),
                1.0f, 0.3f);
}

// ---------------------------------------------------------------- no audio output

TEST(NoAudioOutput, OneLineSaysSoAndNothingFollowsIt) {
    // OpenAL Soft's ALSA output on a machine with no sound card: the output
    // cannot be opened. A run with flips, points and a death, then the
    // settings screen's volume keys: everything the game would play or set.
    const PilotRun run = flyThroughGaps("", 2, 3000, true);
    ASSERT_GE(run.score, 2);
    const std::string script =
        run.script +
        "30 -\n1 return\n15 -\n1 down\n15 -\n1 left\n15 -\n1 down\n15 -\n1 left\n30 -\n";
    ReplayOptions options{nullptr, {}, {{"ALSOFT_DRIVERS", "alsa"}}, {"--window"}};
    options.screen = smallScreen;
    const Replay r = runReplay(script, options);
    ASSERT_EQ(r.status, 0) << r.errors;

    const std::string line = "vantrel: no audio output: playing without sound\n";
    const std::size_t at = r.errors.find(line);
    ASSERT_NE(at, std::string::npos) << r.errors;
    EXPECT_EQ(r.errors.substr(at + line.size()), "") << "nothing after the game's own line";
    EXPECT_EQ(r.errors.find(line, at + 1), std::string::npos) << "said once";
    // The output is asked for once: SFML's own word on it comes once.
    const std::string failed = "Failed to open the audio device";
    EXPECT_EQ(r.errors.find(failed, r.errors.find(failed) + 1), std::string::npos) << r.errors;

    // The game plays on: the effects are still triggered, the volumes still kept.
    long long hits = 0;
    for (const json& p : r.pictures) {
        EXPECT_EQ(p["audioAvailable"], false);
        for (const std::string e : p["sounds"]) hits += e == "hit";
    }
    EXPECT_EQ(hits, 2);
    EXPECT_EQ(r.pictures.back()["volumes"]["music"], 75.0);
    EXPECT_EQ(r.pictures.back()["phase"], "settings");
}

// ---------------------------------------------------------------- start-up

// The music's own status says Playing as soon as it is started, while the
// library's thread still decodes; the OpenAL source is what is heard.
TEST(MusicStart, IsHeardOnceTheAudioStartUpIsDone) {
    InScratchDir scratch;
    auto desktop = std::make_unique<Desktop>("data");
    startAudio(*desktop);
    ASSERT_TRUE(desktop->audio) << "needs an audio output, e.g. ALSOFT_DRIVERS=null";
    EXPECT_EQ(desktop->audio->backgroundMusic.sf::SoundSource::getStatus(),
              sf::SoundSource::Playing);
}

}  // namespace
