// Test support. See support.hpp.
#include "support.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "exit_status.hpp"

namespace {

// An empty path means that no scratch root has been made yet; testRoot() fills it on first use.
fs::path& rootPath() {
    static fs::path root;
    return root;
}

// Traces and recordings add up to a gigabyte a program: the scratch dirs go
// when every test passed, and stay for a person to look at when one failed.
void removeRootIfAllPassed() {
    const ::testing::UnitTest* tests = ::testing::UnitTest::GetInstance();
    if (tests && tests->Passed() && !rootPath().empty()) {
        // This runs at exit, where an exception would end the process abnormally, so errors in
        // removing are dropped.
        std::error_code ignored;
        fs::remove_all(rootPath(), ignored);
    }
}

fs::path testRoot() {
    if (rootPath().empty()) {
        // A name no other program can have had: by pid alone, a later program
        // given the pid of one that failed would take over its scratch dirs and,
        // passing, remove them before anyone looked at them.
        const char* tmp = std::getenv("TMPDIR");
        const fs::path base = tmp ? tmp : "/tmp";
        // mkdtemp needs the six X at the very end and overwrites them in place, so afterwards name
        // holds the directory really made.
        std::string name =
            (base / ("vantrel-tests-" + std::to_string(::getpid()) + "-XXXXXX")).string();
        if (!::mkdtemp(name.data()))
            throw fs::filesystem_error("mkdtemp", name,
                                       std::error_code(errno, std::generic_category()));
        rootPath() = name;
        // Registered after rootPath()'s static was constructed, so the handler runs before that
        // path is destroyed. It is registered once, with the root's creation.
        std::atexit(removeRootIfAllPassed);
    }
    return rootPath();
}

// Inside single quotes the shell expands nothing, so only a single quote needs care: it closes the
// string, adds an escaped quote and opens it again. it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

fs::path scratchGameDir() {
    static std::atomic<int> counter{0};
    // Outside a running test there is no test info, and the directory is named "run" instead.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "run";
    // Names of parameterised tests contain slashes, which would otherwise turn into nested
    // directories.
    for (char& c : name)
        if (c == '/') c = '_';
    // The counter keeps several replays of one test apart.
    const fs::path dir = testRoot() / (name + "-" + std::to_string(counter++));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    // The game gets copies, so a test can remove or replace its data files without touching the
    // source tree.
    for (const auto& entry : fs::directory_iterator(VANTREL_SOURCE_DATA)) {
        if (entry.path().filename() == "score.save") continue;
        fs::copy(entry.path(), dir / "data" / entry.path().filename());
    }
    return dir;
}

// std::system gives a wait status, not an exit code, hence the conversion.
int shell(const std::string& command) { return exitStatusOf(std::system(command.c_str())); }

// A file that can't be opened reads as an empty string, so callers can't tell it from an empty
// file.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> everyJoining(const std::vector<std::string>& pieces, int most) {
    std::vector<std::string> all = {""}, shorter = {""};
    for (int length = 1; length <= most; ++length) {
        std::vector<std::string> longer;
        for (const std::string& start : shorter)
            for (const std::string& piece : pieces) longer.push_back(start + piece);
        all.insert(all.end(), longer.begin(), longer.end());
        shorter = std::move(longer);
    }
    return all;
}

void writeFile(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

Replay runReplay(const std::string& script, const ReplayOptions& options) {
    Replay replay;
    replay.dir = scratchGameDir();
    if (options.prepare) options.prepare(replay.dir);
    writeFile(replay.dir / "script.txt", script);

    std::string command = "cd " + quote(replay.dir.string()) + " && ";
    for (const auto& [name, value] : options.env) command += name + "=" + quote(value) + " ";
    command += "exec ";
    if (options.withoutDisplay) command += "env -u DISPLAY ";
    if (!options.screen.empty()) {
        // The test command's shared server of that size (with-xvfb.sh
        // --small), else one of the run's own.
        const char* shared = std::getenv("VANTREL_SMALL_DISPLAY");
        const char* sharedScreen = std::getenv("VANTREL_SMALL_SCREEN");
        if (shared && *shared && sharedScreen && options.screen == sharedScreen)
            command += "env DISPLAY=" + quote(shared) + " ";
        else
            command += quote(std::string(VANTREL_SOURCE_DIR) + "/scripts/with-xvfb.sh") +
                       " --own " + quote(options.screen) + " ";
    }
    command += quote(VANTREL_REPLAY);
    for (const std::string& arg : options.args) command += " " + quote(arg);
    if (!options.shots.empty()) {
        fs::create_directories(replay.dir / "shots");
        std::string list;
        for (long long n : options.shots) list += (list.empty() ? "" : ",") + std::to_string(n);
        command += " --shots shots --shot " + list;
    }
    command += " script.txt > trace.jsonl 2> errors.txt";
    replay.status = shell(command);

    std::ifstream trace(replay.dir / "trace.jsonl");
    std::string line;
    while (std::getline(trace, line)) replay.pictures.push_back(json::parse(line));
    replay.errors = readFile(replay.dir / "errors.txt");
    // LeakSanitizer's own tracer now and then dies at the exit of a program
    // that has threads of the graphics driver and of OpenAL still winding
    // down ("Tracer caught signal 11", then its "fatal error"): the run was
    // whole and no leak was looked for. That run, and only that, is made
    // again in a fresh folder; a leak report or any other failure stands.
    const bool tracerDied =
        replay.errors.find("Tracer caught signal") != std::string::npos &&
        replay.errors.find("LeakSanitizer has encountered a fatal error") != std::string::npos;
    if (tracerDied && !options.tracerRetried) {
        ReplayOptions again = options;
        again.tracerRetried = true;
        return runReplay(script, again);
    }
    return replay;
}

// The pointers lead into pictures and last only as long as it is neither changed nor destroyed. No
// match gives an empty list.
std::vector<const json*> Replay::ofIteration(long long iteration) const {
    std::vector<const json*> found;
    for (const json& p : pictures)
        if (p["iteration"] == iteration) found.push_back(&p);
    return found;
}

const json& Replay::frame(long long iteration) const {
    // Searching from the back gives the iteration's last picture: for a death that is the menu
    // part, not the fall.
    for (auto p = pictures.rbegin(); p != pictures.rend(); ++p)
        if ((*p)["iteration"] == iteration) return *p;
    // Marks the test as failed but lets it go on, so a reference is still needed; the static
    // object outlives the call.
    ADD_FAILURE() << "no picture in iteration " << iteration;
    static const json none = json::object();
    return none;
}

// Takes the picture's index in the trace, not its iteration, and only builds the path: the image
// exists if the options' shots asked for it.
fs::path Replay::shot(long long picture) const {
    return dir / "shots" / ("picture-" + std::to_string(picture) + ".png");
}

// The working directory belongs to the whole process, so relative paths such as "data" lead into
// the scratch copy until the destructor puts the old one back.
InScratchDir::InScratchDir() : dir_(scratchGameDir()), previous_(fs::current_path()) {
    fs::current_path(dir_);
}

InScratchDir::~InScratchDir() { fs::current_path(previous_); }
