// Sound: the effects' triggers and their order, what the game really plays
// (OpenAL Soft's wave-file writer), and a machine with no audio output.
#include "pilot.hpp"
#include "shell.hpp"
#include "sound.hpp"
#include "support.hpp"
#include "wave.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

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
    const Replay r = runReplay(script, {prepare, {}, {{"ALSOFT_DRIVERS", "wave"}, {"ALSOFT_CONF", conf.string()}}});
    EXPECT_EQ(r.status, 0) << r.errors;
    return readWave(dir / "out.wav");
}

// Settings: music to 0 % and the effects to `sfx` %, then a run of flips.
std::string effectsAt(int sfx) {
    std::string s = "6 return\n11 -\n1 down\n11 -\n1 down\n11 -\n48 left\n1 up\n";
    s += sfx == 50 ? "11 -\n1 left\n11 -\n1 left\n" : "11 -\n1 -\n11 -\n1 -\n";
    s += "11 -\n1 backspace\n120 -\n1 space\n";
    for (int i = 0; i < 10; ++i) s += "7 -\n1 space\n";
    return s + "60 -\n";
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

    // The effects' step leaves the music at its own volume.
    const Wave musicWithHalfEffects =
        listen("6 return\n11 -\n1 down\n11 -\n1 left\n11 -\n1 left\n11 -\n1 backspace\n60 -\n");
    EXPECT_NEAR(musicWithHalfEffects.rms() / music.rms(), 1.0f, 0.3f);
}

// ---------------------------------------------------------------- start-up

class StillPlatform final : public Platform {
public:
    bool isKeyPressed(sf::Keyboard::Key) override { return false; }
    bool isLeftButtonPressed() override { return false; }
    bool pollEvent(sf::RenderWindow&, sf::Event&) override { return false; }
    sf::Time now() override { return sf::Time::Zero; }
    void sleep(sf::Time) override {}
    void limitFrameRate(sf::RenderWindow&, unsigned int) override {}
    void display(sf::RenderWindow&) override {}
};

// The music's own status says Playing as soon as it is started, while the
// library's thread still decodes; the OpenAL source is what is heard.
TEST(MusicStart, IsHeardOnceTheAudioStartUpIsDone) {
    InScratchDir scratch;
    StillPlatform platform;
    auto game = std::make_unique<Game>(platform);
    startAudio(*game);
    ASSERT_TRUE(game->audioAvailable) << "needs an audio output, e.g. ALSOFT_DRIVERS=null";
    EXPECT_EQ(game->backgroundMusic.sf::SoundSource::getStatus(), sf::SoundSource::Playing);
}

// ---------------------------------------------------------------- no output

long cpuTicks(pid_t pid) {
    std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    std::istringstream fields(stat.substr(close + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;
    long utime = 0, stime = 0;
    fields >> utime >> stime;
    return utime + stime;
}

struct Sample {
    double cpu;  // share of one core
    std::size_t errorBytesAtStart;
    std::size_t errorBytes;
};

// Runs the game itself for a few seconds with the given audio drivers.
Sample runGameFor(const std::string& drivers, double seconds) {
    const fs::path dir = scratchGameDir();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("ALSOFT_DRIVERS", drivers.c_str(), 1);
        unsetenv("ALSOFT_CONF");
        freopen((dir / "errors.txt").c_str(), "w", stderr);
        freopen("/dev/null", "w", stdout);
        execl(VANTREL_GAME, "vantrel", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // past start-up
    const long before = cpuTicks(pid);
    const std::size_t errorsAtStart = fs::file_size(dir / "errors.txt");
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const long after = cpuTicks(pid);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return {(after - before) / double(sysconf(_SC_CLK_TCK)) / wall, errorsAtStart,
            fs::file_size(dir / "errors.txt")};
}

TEST(NoAudioOutput, TheGameRunsSilentlyWithoutSpinningOrFloodingStandardError) {
    const Sample silent = runGameFor("no-such-driver", 3.0);
    const Sample withAudio = runGameFor("null", 3.0);
    // SFML reports each audio object it cannot set up, once, at start-up;
    // after that nothing more may come.
    EXPECT_LT(silent.errorBytes, 4000u);
    EXPECT_EQ(silent.errorBytes, silent.errorBytesAtStart) << "nothing after start-up";
    // Without the mend the music thread alone takes a whole core.
    EXPECT_LT(silent.cpu, withAudio.cpu + 0.3) << "silent " << silent.cpu << " vs " << withAudio.cpu;
}

}  // namespace
