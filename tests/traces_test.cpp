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
