// The benchmark: runs the game and each of its baselines in the same run
// and prints one table of figure, this game, baseline, ratio, goal, met.
//
//   vantrel-bench BUILD_DIR DATA_DIR WORK_DIR [--short | --startup]
//
// BUILD_DIR holds vantrel, vantrel-replay, vantrel-bare, vantrel-floor,
// vantrel-bench-scripts and vantrel-swap-clock.so;
// DATA_DIR is the game's data/; WORK_DIR is scratch space. Needs a display.
//
// The game is measured through `vantrel-replay --realtime` (the real clock
// and the game's own pacer) and its baseline through `--realtime=sfml` (the
// same game, paced by SFML's limiter as it once was): same code, same
// scripts, only the pacing differs. Start-up and memory are measured
// against `vantrel-bare`, the least SFML program that puts the same loading
// screen up; start-up is the game itself, from exec to its buffer swaps as
// vantrel-swap-clock.so sees them. The CPU a displayed picture costs against `vantrel-floor`,
// one opaque full-screen picture a frame on the same pacer. This program itself stays small and
// loads no graphics, so it does not weigh on what its children measure.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "exit_status.hpp"

namespace fs = std::filesystem;

namespace {

constexpr double periodMs = 1000.0 / 60.0;

double monotonicSeconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

// ---------------------------------------------------------------- children

// One displayed picture as a child reported it.
struct Picture {
    double arrival = 0;  // when its line reached us, seconds on our clock
    long long number = -1;
    double t = -1;          // the child's own stamp, seconds
    long long swap = -1;    // a buffer swap's number, from the swap clock
    double swapAt = -1;     // and its time, seconds on our clock
    long long lateUs = -1;  // our pacer's lateness, when it paces
    std::string phase;
};

struct Command {
    std::vector<std::string> argv;
    fs::path dir;
    std::vector<std::string> env = {};  // NAME=VALUE, added to ours
};

struct Outcome {
    double started = 0;  // just before the fork
    std::vector<Picture> pictures;
    double cpuSeconds = 0;
    double cpuAtMark = -1;  // CPU seconds when the marked picture arrived
    long maxRssKb = 0;
    int status = -1;
};

const char* after(const std::string& line, const char* key) {
    const std::size_t at = line.find(key);
    return at == std::string::npos ? nullptr : line.c_str() + at + std::strlen(key);
}

Picture parse(const std::string& line, double arrival) {
    Picture p;
    p.arrival = arrival;
    if (const char* v = after(line, "\"picture\":")) p.number = std::atoll(v);
    if (const char* v = after(line, "\"t\":")) p.t = std::atof(v);
    if (const char* v = after(line, "\"lateUs\":")) p.lateUs = std::atoll(v);
    if (const char* v = after(line, "\"phase\":\"")) p.phase.assign(v, std::strcspn(v, "\""));
    if (const char* v = after(line, "\"swap\":")) p.swap = std::atoll(v);
    if (const char* v = after(line, "\"swapAt\":")) p.swapAt = std::atof(v);
    return p;
}

// CPU seconds (user + system, all threads) a running child has used so far.
double cpuSecondsOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t paren = stat.rfind(')');
    if (paren == std::string::npos) return -1;
    std::istringstream fields(stat.substr(paren + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;
    long long user = 0, system = 0;
    fields >> user >> system;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Runs the commands side by side, each reading its lines as they come, and
// returns when all have ended. With `mark`, each child's CPU time is taken
// when its picture of that number arrives.
std::vector<Outcome> run(const std::vector<Command>& commands, long long mark = -1) {
    struct Running {
        pid_t pid;
        int fd;
        std::string pending;
        bool open = true;
    };
    std::vector<Outcome> outcomes(commands.size());
    std::vector<Running> running;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            std::perror("vantrel-bench: pipe");
            std::exit(1);
        }
        outcomes[i].started = monotonicSeconds();
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(pipeFds[1], 1);
            close(pipeFds[0]);
            close(pipeFds[1]);
            const int devNull = open("/dev/null", O_WRONLY);
            if (devNull >= 0) dup2(devNull, 2);
            if (chdir(commands[i].dir.c_str()) != 0) _exit(126);
            for (const std::string& e : commands[i].env) putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> argv;
            for (const std::string& a : commands[i].argv)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(pipeFds[1]);
        running.push_back({pid, pipeFds[0], {}});
    }

    std::size_t open = running.size();
    char buffer[1 << 16];
    while (open > 0) {
        std::vector<pollfd> fds;
        std::vector<std::size_t> which;
        for (std::size_t i = 0; i < running.size(); ++i)
            if (running[i].open) {
                fds.push_back({running[i].fd, POLLIN, 0});
                which.push_back(i);
            }
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
        for (std::size_t k = 0; k < fds.size(); ++k) {
            if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Running& r = running[which[k]];
            const ssize_t n = read(r.fd, buffer, sizeof buffer);
            const double arrival = monotonicSeconds();
            if (n <= 0) {
                r.open = false;
                close(r.fd);
                --open;
                continue;
            }
            r.pending.append(buffer, static_cast<std::size_t>(n));
            std::size_t start = 0, end;
            while ((end = r.pending.find('\n', start)) != std::string::npos) {
                Outcome& o = outcomes[which[k]];
                o.pictures.push_back(parse(r.pending.substr(start, end - start), arrival));
                if (mark >= 0 && o.pictures.back().number == mark)
                    o.cpuAtMark = cpuSecondsOf(r.pid);
                start = end + 1;
            }
            r.pending.erase(0, start);
        }
    }
    for (std::size_t i = 0; i < running.size(); ++i) {
        int status = 0;
        rusage usage{};
        wait4(running[i].pid, &status, 0, &usage);
        outcomes[i].status = exitStatusOf(status);
        outcomes[i].cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 +
                                 usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1e-6;
        outcomes[i].maxRssKb = usage.ru_maxrss;
    }
    return outcomes;
}

// ---------------------------------------------------------------- figures

struct Intervals {
    std::size_t count = 0;
    double mean = 0, p99 = 0, worst = 0;  // milliseconds
};

// The intervals between consecutive displays that are both in `phase`.
Intervals intervalsIn(const Outcome& o, const std::string& phase) {
    std::vector<double> ms;
    for (std::size_t i = 1; i < o.pictures.size(); ++i) {
        const Picture& a = o.pictures[i - 1];
        const Picture& b = o.pictures[i];
        if (a.phase == phase && b.phase == phase && b.number == a.number + 1)
            ms.push_back((b.t - a.t) * 1000.0);
    }
    Intervals r;
    r.count = ms.size();
    if (ms.empty()) return r;
    double sum = 0;
    for (double m : ms) sum += m;
    r.mean = sum / static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    r.p99 = ms[std::min(ms.size() - 1, static_cast<std::size_t>(std::ceil(ms.size() * 0.99)) - 1)];
    r.worst = ms.back();
    return r;
}

long long worstLateUs(const Outcome& o, const std::string& phase) {
    long long worst = 0;
    for (const Picture& p : o.pictures)
        if (p.phase == phase) worst = std::max(worst, p.lateUs);
    return worst;
}

// Milliseconds of CPU per picture displayed after the marked one, or -1.
double cpuPerPictureMs(const Outcome& o, long long mark) {
    if (o.cpuAtMark < 0 || o.pictures.empty() || o.pictures.back().number <= mark) return -1;
    return (o.cpuSeconds - o.cpuAtMark) * 1000.0 /
           static_cast<double>(o.pictures.back().number - mark);
}

// Seconds from the fork to the end of buffer swap `n` (from 1), or -1.
double swapOf(const Outcome& o, long long n) {
    for (const Picture& p : o.pictures)
        if (p.swap == n) return p.swapAt - o.started;
    return -1;
}

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

struct Row {
    std::string figure, game, baseline, ratio, goal;
    bool met;
};

std::string fixed(double v, int digits) {
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", digits, v);
    return b;
}

void printTable(const std::vector<Row>& rows) {
    const char* head[] = {"figure", "this game", "baseline", "ratio", "goal", "met"};
    std::vector<std::vector<std::string>> cells;
    for (const Row& r : rows)
        cells.push_back({r.figure, r.game, r.baseline, r.ratio, r.goal, r.met ? "yes" : "NO"});
    std::size_t width[6];
    for (int c = 0; c < 6; ++c) {
        width[c] = std::strlen(head[c]);
        for (const auto& row : cells) width[c] = std::max(width[c], row[c].size());
    }
    auto line = [&](const std::vector<std::string>& row) {
        std::string s = "|";
        for (int c = 0; c < 6; ++c)
            s += " " + row[c] + std::string(width[c] - row[c].size(), ' ') + " |";
        std::printf("%s\n", s.c_str());
    };
    line({head[0], head[1], head[2], head[3], head[4], head[5]});
    std::string rule = "|";
    for (int c = 0; c < 6; ++c) rule += std::string(width[c] + 2, '-') + "|";
    std::printf("%s\n", rule.c_str());
    for (const auto& row : cells) line(row);
}

// A fresh copy of the game's data/, without a score file.
fs::path gameDir(const fs::path& work, const std::string& name, const fs::path& data) {
    const fs::path dir = work / name;
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().filename() != "score.save")
            fs::copy(entry.path(), dir / "data" / entry.path().filename());
    return dir;
}

void say(const std::string& what) {
    std::fprintf(stderr, "vantrel-bench: %s (load %s)\n", what.c_str(), loadAverage().c_str());
}

// Start-up, from exec to the buffer swaps, launches of the game and of the
// bare program taken in turns: the median of each, in milliseconds.
struct StartUp {
    double gameLoading = -1, gameMenu = -1, bareLoading = -1;
};

StartUp measureStartUp(const fs::path& build, const fs::path& work, const fs::path& data,
                       int launches) {
    const fs::path dir = gameDir(work, "startup", data);
    const std::string preload = "LD_PRELOAD=" + (build / "vantrel-swap-clock.so").string();
    // The game's first picture is "Loading...", its third the main menu's
    // first; the bare program's first is its "Loading...".
    const Command game{{(build / "vantrel").string()}, dir, {preload, "VANTREL_SWAP_QUIT=3"}};
    const Command bare{
        {(build / "vantrel-bare").string(), "0"}, dir, {preload, "VANTREL_SWAP_QUIT=1"}};
    std::vector<double> gameLoading, gameMenu, bareLoading;
    for (int i = 0; i < launches; ++i) {
        say("start-up, launch " + std::to_string(i + 1) + " of " + std::to_string(launches));
        fs::remove(dir / "data/score.save");
        // Which goes first alternates, so neither always meets the
        // machine's caches just after the other.
        const bool gameFirst = i % 2 == 0;
        const Outcome a = run({gameFirst ? game : bare})[0];
        const Outcome b = run({gameFirst ? bare : game})[0];
        const Outcome& g = gameFirst ? a : b;
        const Outcome& p = gameFirst ? b : a;
        if (swapOf(g, 1) < 0 || swapOf(g, 3) < 0 || swapOf(p, 1) < 0) continue;
        gameLoading.push_back(swapOf(g, 1) * 1000);
        gameMenu.push_back(swapOf(g, 3) * 1000);
        bareLoading.push_back(swapOf(p, 1) * 1000);
    }
    return {median(gameLoading), median(gameMenu), median(bareLoading)};
}

void startUpRows(std::vector<Row>& rows, const StartUp& s, int launches) {
    const std::string of = "median of " + std::to_string(launches);
    rows.push_back(
        {"exec to \"Loading...\" on screen (ms, " + of + ")", fixed(s.gameLoading, 1),
         fixed(s.bareLoading, 1), fixed(s.gameLoading / s.bareLoading, 3), "<= 1.25 x",
         s.gameLoading > 0 && s.bareLoading > 0 && s.gameLoading <= 1.25 * s.bareLoading});
    rows.push_back({"exec to the first main menu on screen (ms, " + of + ")", fixed(s.gameMenu, 1),
                    "-", "-", "(shown)", s.gameMenu > 0});
    const double after = s.gameMenu - s.gameLoading;
    rows.push_back({"\"Loading...\" to first main menu (ms)", fixed(after, 1), "-", "-", "<= 250",
                    s.gameMenu > 0 && after <= 250});
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 4 ? argv[4] : "";
    if (argc < 4 || argc > 5 || (argc == 5 && mode != "--short" && mode != "--startup")) {
        std::cerr << "usage: vantrel-bench BUILD_DIR DATA_DIR WORK_DIR [--short | --startup]\n";
        return 2;
    }
    const fs::path build = fs::absolute(argv[1]);
    const fs::path data = fs::absolute(argv[2]);
    const fs::path work = fs::absolute(argv[3]);
    const bool quick = mode == "--short";
    const int paceSeconds = quick ? 10 : 60;
    const int sessionSeconds = quick ? 60 : 600;
    const int launches = quick ? 5 : 11;
    const std::string loadBefore = loadAverage();

    if (mode == "--startup") {
        const StartUp startUp = measureStartUp(build, work, data, launches);
        std::vector<Row> rows;
        startUpRows(rows, startUp, launches);
        std::printf("\n");
        printTable(rows);
        std::printf("\nload average (1, 5, 15 min): %s before, %s after; start-up mode\n",
                    loadBefore.c_str(), loadAverage().c_str());
        return 0;
    }

    const std::string replay = (build / "vantrel-replay").string();
    const std::string bare = (build / "vantrel-bare").string();
    const std::string floorProgram = (build / "vantrel-floor").string();
    // CPU per picture is counted from the second second on: start-up and
    // the first frames (the renderer's caches) are not a frame's cost.
    const long long mark = 60;
    // Scripts.
    const fs::path scripts = work / "scripts";
    fs::create_directories(scripts);
    say("flying the scripts");
    {
        const fs::path dir = gameDir(work, "pilot", data);
        const auto made = run({{{(build / "vantrel-bench-scripts").string(), scripts.string(),
                                 std::to_string(paceSeconds), std::to_string(sessionSeconds)},
                                dir}});
        if (made[0].status != 0) {
            std::cerr << "vantrel-bench: the scripts could not be made\n";
            return 1;
        }
    }
    const std::string menuScript = (scripts / "menu.txt").string();
    const std::string runScript = (scripts / "run.txt").string();
    const std::string sessionScript = (scripts / "session.txt").string();

    // Pacing, CPU and hitches: one at a time, so they do not disturb each other.
    auto replayRun = [&](const char* pacing, const std::string& script, const char* name) {
        say(std::string("running ") + name);
        return run({{{replay, pacing, script}, gameDir(work, name, data)}}, mark)[0];
    };
    // The floor just before each phase of the game it is set beside, so the
    // two meet the machine in much the same state.
    auto floorRun = [&](const char* name) {
        say(std::string("running ") + name);
        return run({{{floorProgram, std::to_string(paceSeconds)}, gameDir(work, name, data)}},
                   mark)[0];
    };
    const Outcome menuFloor = floorRun("floor-before-menu");
    const Outcome menuOurs = replayRun("--realtime", menuScript, "menu-pacer");
    const Outcome menuSfml = replayRun("--realtime=sfml", menuScript, "menu-sfml");
    const Outcome runFloor = floorRun("floor-before-run");
    const Outcome runOurs = replayRun("--realtime", runScript, "run-pacer");
    const Outcome runSfml = replayRun("--realtime=sfml", runScript, "run-sfml");

    const StartUp startUp = measureStartUp(build, work, data, launches);

    // Memory: the session and the bare program side by side, for as long.
    say("memory session of " + std::to_string(sessionSeconds) + " s, side by side");
    const auto memory =
        run({{{replay, "--realtime", sessionScript}, gameDir(work, "session", data)},
             {{bare, std::to_string(sessionSeconds)}, gameDir(work, "bare", data)}});
    const std::string loadAfter = loadAverage();

    // The table.
    std::vector<Row> rows;
    auto pacingRows = [&](const char* what, const Outcome& ours, const Outcome& sfml,
                          const char* phase) {
        const Intervals a = intervalsIn(ours, phase), b = intervalsIn(sfml, phase);
        rows.push_back({std::string("mean frame interval, ") + what + " (ms, " +
                            std::to_string(a.count) + " frames)",
                        fixed(a.mean, 3), fixed(b.mean, 3), fixed(a.mean / b.mean, 3),
                        "16.667 +- 0.02", a.count > 0 && std::fabs(a.mean - periodMs) <= 0.02});
        rows.push_back({std::string("99th percentile interval, ") + what + " (ms)", fixed(a.p99, 3),
                        fixed(b.p99, 3), fixed(a.p99 / b.p99, 3), "<= 17.0",
                        a.count > 0 && a.p99 <= 17.0});
    };
    pacingRows("main menu", menuOurs, menuSfml, "menu");
    pacingRows("run", runOurs, runSfml, "run");

    const double cpuOurs = menuOurs.cpuSeconds + runOurs.cpuSeconds;
    const double cpuSfml = menuSfml.cpuSeconds + runSfml.cpuSeconds;
    rows.push_back({"CPU time, menu + run (s)", fixed(cpuOurs, 2), fixed(cpuSfml, 2),
                    fixed(cpuOurs / cpuSfml, 3), "<= 1.25 x", cpuOurs <= 1.25 * cpuSfml});

    auto frameCostRow = [&](const char* what, const Outcome& ours, const Outcome& floor,
                            double goal) {
        const double a = cpuPerPictureMs(ours, mark), b = cpuPerPictureMs(floor, mark);
        rows.push_back({std::string("CPU per displayed picture, ") + what + " vs floor (ms)",
                        fixed(a, 2), fixed(b, 2), fixed(a / b, 3), "<= " + fixed(goal, 2) + " x",
                        a > 0 && b > 0 && a <= goal * b});
    };
    frameCostRow("main menu", menuOurs, menuFloor, 1.10);
    frameCostRow("run", runOurs, runFloor, 1.15);

    const Intervals runA = intervalsIn(runOurs, "run"), runB = intervalsIn(runSfml, "run");
    const double worstLate = worstLateUs(runOurs, "run") / 1000.0;
    rows.push_back({"worst frame of the run: late by (ms)", fixed(worstLate, 3),
                    fixed(std::max(0.0, runB.worst - periodMs), 3), "-", "<= 1.0",
                    runA.count > 0 && worstLate <= 1.0});
    rows.push_back({"worst frame interval of the run (ms)", fixed(runA.worst, 3),
                    fixed(runB.worst, 3), fixed(runA.worst / runB.worst, 3), "(shown)", true});

    startUpRows(rows, startUp, launches);

    const double rssA = memory[0].maxRssKb / 1024.0, rssB = memory[1].maxRssKb / 1024.0;
    rows.push_back({"peak resident memory, " + std::to_string(sessionSeconds) + " s session (MiB)",
                    fixed(rssA, 1), fixed(rssB, 1), fixed(rssA / rssB, 3), "<= 1.15 x",
                    rssA > 0 && rssA <= 1.15 * rssB});

    std::printf("\n");
    printTable(rows);
    std::printf("\nload average (1, 5, 15 min): %s before, %s after; %s mode\n", loadBefore.c_str(),
                loadAfter.c_str(), quick ? "short" : "full");
    bool failed = false;
    for (const Outcome* o :
         {&menuFloor, &menuOurs, &menuSfml, &runFloor, &runOurs, &runSfml, &memory[0], &memory[1]})
        failed = failed || o->status != 0;
    if (failed) std::printf("note: a measured program did not end with status 0\n");
    return 0;
}
