// Soak: the real game code driven by random input through every phase (runs,
// deaths, settings, menus) for a long time, watching the process from the
// outside for memory growth and leaked file descriptors. The score file is
// opened in every waiting frame and a picture loaded at every flip, so a leak
// of either shows within a few thousand frames.
//
// The short form runs in the test command. The long form:
//   VANTREL_SOAK_FRAMES=200000 build/tests/soak_test
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include "exit_status.hpp"
#include "support.hpp"
#include "xserver.hpp"

namespace {

#if VANTREL_GAME_SANITIZED
// AddressSanitizer keeps freed memory in quarantine and grows it up to its
// limit, so resident memory says nothing about leaks in that build; its own
// leak check at exit does that job there.
constexpr bool memoryIsMeaningful = false;
#else
constexpr bool memoryIsMeaningful = true;
#endif

long long framesToRun() {
    const char* text = std::getenv("VANTREL_SOAK_FRAMES");
    return text ? std::atoll(text) : 20000;
}

// Random presses over every key a player has, held for random spans, never
// Escape or the close request. Weighted so that runs start and end often and
// the settings screen is visited and changed.
std::string randomScript(long long frames, unsigned seed) {
    static const char* const keys[] = {"-",
                                       "-",
                                       "-",
                                       "-",
                                       "-",
                                       "-",
                                       "-",
                                       "-",
                                       "space",
                                       "space",
                                       "space",
                                       "space",
                                       "mouse",
                                       "space+mouse",
                                       "return",
                                       "return",
                                       "backspace",
                                       "backspace",
                                       "left",
                                       "right",
                                       "up",
                                       "down",
                                       "return+space",
                                       "left+space"};
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> key(0, int(std::size(keys)) - 1);
    std::uniform_int_distribution<int> span(1, 40);
    std::ostringstream script;
    for (long long n = 0; n < frames;) {
        const int count = span(random);
        script << count << ' ' << keys[key(random)] << '\n';
        n += count;
    }
    return script.str();
}

long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

int openFiles(pid_t pid) {
    std::error_code error;
    int count = 0;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end;
         !error && it != end; it.increment(error))
        ++count;
    return error ? -1 : count;
}

struct Sample {
    long long picture;
    long rssKiB;
    int files;
};

struct SoakResult {
    int status = -1;
    long long pictures = 0;
    std::map<std::string, long long> picturesByPhase;
    long long runs = 0, deaths = 0, settingsVisits = 0;
    std::vector<Sample> samples;
    std::string errors;
};

std::string phaseOf(const std::string& line) {
    const std::string key = "\"phase\":\"";
    const std::size_t at = line.find(key);
    if (at == std::string::npos) return "?";
    const std::size_t start = at + key.size();
    return line.substr(start, line.find('"', start) - start);
}

SoakResult soak(long long frames, unsigned seed) {
    SoakResult result;
    // A small screen: the soak is about the game's own memory and files, and
    // a full-size one would spend nine tenths of the time in the software
    // renderer. The game asks for 1920 x 1080 full screen, gets the screen's
    // own size instead, and draws its fixed view scaled down.
    VirtualDesktop desktop(smallScreen);
    const fs::path dir = scratchGameDir();
    writeFile(dir / "script.txt", randomScript(frames, seed));

    int out[2];
    if (::pipe(out) != 0) return result;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        ::dup2(out[1], 1);
        const int errors = ::open((dir / "errors.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(errors, 2);
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        ::setenv("DISPLAY", desktop.name().c_str(), 1);
        // In a window: the desktop's textures, texts and sounds are what
        // could leak, as much as the rules.
        ::execl(VANTREL_REPLAY, VANTREL_REPLAY, "--window", "script.txt", (char*)nullptr);
        ::_exit(127);
    }
    ::close(out[1]);

    // Read the trace as it comes; every so many pictures look at the process.
    FILE* trace = ::fdopen(out[0], "r");
    std::string previous;
    char* buffer = nullptr;
    std::size_t capacity = 0;
    ssize_t length;
    while ((length = ::getline(&buffer, &capacity, trace)) > 0) {
        const std::string phase = phaseOf(std::string(buffer, std::size_t(length)));
        ++result.picturesByPhase[phase];
        if (phase != previous) {
            if (phase == "run") ++result.runs;
            if (phase == "death") ++result.deaths;
            if (phase == "settings") ++result.settingsVisits;
            previous = phase;
        }
        if (result.pictures % 1000 == 0)
            result.samples.push_back({result.pictures, residentKiB(pid), openFiles(pid)});
        ++result.pictures;
    }
    std::free(buffer);
    std::fclose(trace);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = exitStatusOf(status);
    result.errors = readFile(dir / "errors.txt");
    return result;
}

TEST(Soak, RandomInputOverEveryPhaseNeitherCrashesNorGrowsMemoryOrOpenFiles) {
    const long long frames = framesToRun();
    const SoakResult r = soak(frames, 20261214);
    ASSERT_EQ(r.status, 0) << r.errors.substr(r.errors.size() > 4000 ? r.errors.size() - 4000 : 0);
    EXPECT_EQ(r.errors.find("ERROR: AddressSanitizer"), std::string::npos);
    EXPECT_GE(r.pictures, frames);

    // The random input really went everywhere, many times over.
    const long long often = std::max(3LL, frames / 2000);
    EXPECT_GE(r.runs, often);
    EXPECT_GE(r.deaths, often);
    EXPECT_GE(r.settingsVisits, often);
    EXPECT_GT(r.picturesByPhase.count("menu") ? r.picturesByPhase.at("menu") : 0, frames / 20);

    // Warm-up: the first tenth, and at least 5000 pictures, while the driver,
    // the allocator's arenas and the glyph caches settle.
    ASSERT_GE(r.samples.size(), 10u);
    const std::size_t warm = std::max<std::size_t>(r.samples.size() / 10, 5);
    long rssAtWarm = 0, rssPeakAfter = 0;
    int filesAtWarm = 1 << 30, filesMin = 1 << 30, filesMax = 0;
    for (std::size_t i = 0; i < r.samples.size(); ++i) {
        const Sample& s = r.samples[i];
        if (s.rssKiB < 0 || s.files < 0) continue;  // the process had already gone
        if (i < warm) {
            rssAtWarm = std::max(rssAtWarm, s.rssKiB);
            filesAtWarm = std::min(filesAtWarm, s.files);
            continue;
        }
        rssPeakAfter = std::max(rssPeakAfter, s.rssKiB);
        filesMin = std::min(filesMin, s.files);
        filesMax = std::max(filesMax, s.files);
    }
    std::cout << "soak: " << r.pictures << " pictures (";
    for (const auto& [phase, count] : r.picturesByPhase) std::cout << phase << ' ' << count << ' ';
    std::cout << "), " << r.runs << " runs, " << r.deaths << " deaths, " << r.settingsVisits
              << " settings visits\n"
              << "soak: resident memory after warm-up " << rssAtWarm / 1024.0 << " MiB, peak after "
              << rssPeakAfter / 1024.0 << " MiB, growth " << (rssPeakAfter - rssAtWarm) << " KiB\n"
              << "soak: open files after warm-up between " << filesMin << " and " << filesMax
              << "\n";

    // A sample may land inside a frame that has the score file or a picture
    // open; a leak of one descriptor per frame, run or death would pass that
    // allowance within a few hundred frames.
    EXPECT_LE(filesMax, filesAtWarm + 2) << "open file descriptors grew during the soak";
    if (memoryIsMeaningful) {
        EXPECT_LE(rssPeakAfter - rssAtWarm, 8 * 1024) << "resident memory grew by more than 8 MiB";
    }
}

}  // namespace
