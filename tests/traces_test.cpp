// Kept traces: the scripts in tests/traces/ replayed, and every picture's
// trace line compared byte for byte with the trace kept beside the script.
// This is what shows that a change to the code's structure changed nothing a
// player could see or hear: phases, positions, texts, sounds, draws, scores.
// Each script is replayed twice: headless with no X server at all, and in a
// real window with the desktop's pictures and speakers; both must give the
// kept trace.
//
// A script NAME.txt may come with NAME.score (the score file the game starts
// with) and NAME.score-after (the file as the game must leave it). After a
// change of behaviour that is meant, remake the kept traces with
// VANTREL_UPDATE_TRACES=1 and read the difference before committing it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <tuple>

#include "support.hpp"

namespace {

const fs::path traces = fs::path(VANTREL_SOURCE_DIR) / "tests" / "traces";

// Fields added to the trace after these traces were kept: a kept line
// without them still matches. Add a field's name here when adding it.
const std::vector<std::string> addedFields = {"textOutlines"};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::string gunzip(const fs::path& file) {
    const fs::path out =
        fs::temp_directory_path() / ("vantrel-trace-" + std::to_string(::getpid()));
    EXPECT_EQ(shell("gzip -dc '" + file.string() + "' > '" + out.string() + "'"), 0) << file;
    std::string text = readFile(out);
    fs::remove(out);
    return text;
}

// Whether two trace lines say the same, once the fields added since are set aside.
bool sameLine(const std::string& kept, const std::string& now, std::string& why) {
    if (kept == now) return true;
    json a = json::parse(kept, nullptr, false), b = json::parse(now, nullptr, false);
    if (a.is_discarded() || b.is_discarded()) {
        why = "not JSON";
        return false;
    }
    for (const std::string& field : addedFields)
        if (!a.contains(field)) b.erase(field);
    if (a.dump() == b.dump()) return true;
    for (auto& [key, value] : a.items())
        if (!b.contains(key) || b[key] != value)
            why += key + ": kept " + value.dump().substr(0, 200) + ", now " +
                   (b.contains(key) ? b[key].dump().substr(0, 200) : "missing") + "\n";
    for (auto& [key, value] : b.items())
        if (!a.contains(key)) why += key + ": new field (add it to addedFields)\n";
    return false;
}

enum class Output { headless, window };
void PrintTo(Output output, std::ostream* out) {
    *out << (output == Output::window ? "in a window" : "headless");
}

class KeptTrace : public ::testing::TestWithParam<std::tuple<std::string, Output>> {};

TEST_P(KeptTrace, ReplaysByteForByte) {
    const auto [name, output] = GetParam();
    const fs::path score = traces / (name + ".score");
    ReplayOptions options;
    options.prepare = [&](const fs::path& dir) {
        if (fs::exists(score)) fs::copy_file(score, dir / "data" / "score.save");
    };
    if (output == Output::window) {
        options.args = {"--window"};
        options.screen = smallScreen;
    } else
        options.withoutDisplay = true;
    const Replay r = runReplay(readFile(traces / (name + ".txt")), options);
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::string now = readFile(r.dir / "trace.jsonl");
    const fs::path kept = traces / (name + ".jsonl.gz");
    const fs::path after = traces / (name + ".score-after");

    if (std::getenv("VANTREL_UPDATE_TRACES") && output == Output::headless) {
        writeFile(r.dir / "trace.jsonl", now);
        ASSERT_EQ(shell("gzip -9 -n -c '" + (r.dir / "trace.jsonl").string() + "' > '" +
                        kept.string() + "'"),
                  0);
        if (fs::exists(after)) writeFile(after, readFile(r.dir / "data" / "score.save"));
        GTEST_SKIP() << "kept trace remade: " << kept;
    }

    const std::vector<std::string> keptLines = linesOf(gunzip(kept)), nowLines = linesOf(now);
    for (std::size_t i = 0; i < std::min(keptLines.size(), nowLines.size()); ++i) {
        std::string why;
        ASSERT_TRUE(sameLine(keptLines[i], nowLines[i], why))
            << name << ": picture " << i << " differs (trace in " << r.dir << ")\n"
            << why;
    }
    ASSERT_EQ(nowLines.size(), keptLines.size()) << name << ": pictures displayed";
    if (fs::exists(after)) {
        EXPECT_EQ(readFile(r.dir / "data" / "score.save"), readFile(after)) << name;
    }
}

std::vector<std::string> keptScripts() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(traces))
        if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// ---------------------------------------------------------------- kept recordings

// Recordings made by an earlier build of the game (tests/recordings/): the
// whole session of new-best.txt as `vantrel --record` writes it, and the
// best run that session kept. Played by today's game they must still agree
// with every check, to the last, and show the pictures the kept trace holds.
const fs::path recordings = fs::path(VANTREL_SOURCE_DIR) / "tests" / "recordings";

// A trace line less its picture number: a best run counts its pictures from
// its own start.
std::string afterPictureNumber(const std::string& line) { return line.substr(line.find(',')); }

struct KeptRecording {
    const char* file;
    std::size_t firstKeptPicture;  // where it starts in new-best's kept trace
    std::size_t pictures;
};
const KeptRecording keptRecordings[] = {
    {"new-best-session.vrec", 0, 892},
    {"new-best-run.vrec", 2, 829},
};

class KeptRecordingPlays : public ::testing::TestWithParam<Output> {};

TEST_P(KeptRecordingPlays, WithEveryCheckAgreeingAndTheKeptPictures) {
    const std::vector<std::string> kept = linesOf(gunzip(traces / "new-best.jsonl.gz"));
    for (const KeptRecording& recording : keptRecordings) {
        SCOPED_TRACE(recording.file);
        ReplayOptions options;
        if (GetParam() == Output::window) {
            options.args = {"--window"};
            options.screen = smallScreen;
            options.env = {{"ALSOFT_DRIVERS", "null"}};
        } else
            options.withoutDisplay = true;
        const Replay r = runReplay(readFile(recordings / recording.file), options);
        ASSERT_EQ(r.status, 0) << r.errors;
        const std::vector<std::string> now = linesOf(readFile(r.dir / "trace.jsonl"));
        ASSERT_EQ(now.size(), recording.pictures);
        ASSERT_LE(recording.firstKeptPicture + now.size(), kept.size());
        for (std::size_t i = 0; i < now.size(); ++i) {
            const std::string& keptLine = kept[recording.firstKeptPicture + i];
            const std::string renumbered =
                keptLine.substr(0, keptLine.find(',')) + afterPictureNumber(now[i]);
            std::string why;
            ASSERT_TRUE(sameLine(keptLine, renumbered, why))
                << "picture " << i << " differs (trace in " << r.dir << ")\n"
                << why;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, KeptRecordingPlays,
                         ::testing::Values(Output::headless, Output::window), [](const auto& info) {
                             return std::string(info.param == Output::window ? "InAWindow"
                                                                             : "Headless");
                         });

// The game itself watches them to their end, status 0: each picture's
// check, and the last whole one, agree.
TEST(KeptRecordingWatched, ToItsEndByTheGame) {
    for (const KeptRecording& recording : keptRecordings) {
        SCOPED_TRACE(recording.file);
        const fs::path dir = scratchGameDir();
        const char* shared = std::getenv("VANTREL_SMALL_DISPLAY");
        const char* sharedScreen = std::getenv("VANTREL_SMALL_SCREEN");
        std::string display =
            shared && *shared && sharedScreen && std::string(sharedScreen) == smallScreen
                ? "env DISPLAY='" + std::string(shared) + "' "
                : "'" + std::string(VANTREL_SOURCE_DIR) + "/scripts/with-xvfb.sh' --own " +
                      smallScreen + " ";
        const int status = shell("cd '" + dir.string() + "' && ALSOFT_DRIVERS=null " + display +
                                 "'" + VANTREL_GAME + "' --window=320x180 --watch '" +
                                 (recordings / recording.file).string() + "' 2> errors.txt");
        EXPECT_EQ(status, 0) << readFile(dir / "errors.txt");
        EXPECT_FALSE(fs::exists(dir / "data" / "score.save")) << "watching stores nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, KeptTrace,
                         ::testing::Combine(::testing::ValuesIn(keptScripts()),
                                            ::testing::Values(Output::headless, Output::window)),
                         [](const auto& info) {
                             std::string name = std::get<0>(info.param);
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name + (std::get<1>(info.param) == Output::window
                                                ? "_in_a_window"
                                                : "_headless");
                         });

}  // namespace
