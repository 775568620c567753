// The command line. See options.hpp.
#include "options.hpp"

#include <cstring>

namespace {

// A window of 1280 x 720 unless a size is given; no side under 64 pixels
// (nothing would be readable) nor over 16384 (no display is that large).
constexpr unsigned int defaultWidth = 1280, defaultHeight = 720;
constexpr unsigned int smallestSide = 64, largestSide = 16384;

// A whole number of pixels, digits only.
bool parseSide(const std::string& text, unsigned int& side) {
    // Five characters are enough for 16384, so "00064" passes as 64 while "000064" is refused.
    // Together with the digits-only test this keeps std::stoul from throwing: it gets between one
    // and five digits, at most 99999.
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long value = std::stoul(text);
    // Both limits are themselves accepted. `side` is written only after this test, so a refused
    // text leaves the caller's value as it was.
    if (value < smallestSide || value > largestSide) return false;
    side = static_cast<unsigned int>(value);
    return true;
}

}  // namespace

// Goes through the arguments from left to right, starting after the program's name. A later option
// overrides an earlier one, so "--help --version" ends as version. A bad argument returns at once
// with `refuse`, even after --help.
Options parseOptions(int argc, const char* const* argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.action = Options::Action::help;
        } else if (arg == "--version") {
            options.action = Options::Action::version;
        } else if (arg == "--window") {
            // The size is set here because Options starts at 1920 x 1080, not at the window's
            // default. It also undoes an earlier size: "--window=800x600 --window" gives 1280 x
            // 720.
            options.windowed = true;
            options.width = defaultWidth;
            options.height = defaultHeight;
        } else if (arg.rfind("--window=", 0) == 0) {
            const std::string size = arg.substr(std::strlen("--window="));
            // Split at the first 'x': "800x600" gives "800" and "600". In "800x600x2" the height
            // text is "600x2", which parseSide refuses for its letter. A good width may already be
            // stored when the height fails, but the action is then `refuse`.
            const std::size_t x = size.find('x');
            if (x == std::string::npos || !parseSide(size.substr(0, x), options.width) ||
                !parseSide(size.substr(x + 1), options.height)) {
                options.action = Options::Action::refuse;
                // The limits stand here as text, so they must change along with smallestSide and
                // largestSide.
                options.problem =
                    "bad window size in \"" + arg + "\" (WIDTHxHEIGHT, each 64 to 16384)";
                return options;
            }
            options.windowed = true;
        } else if ((arg == "--record" || arg == "--watch") && i + 1 < argc && argv[i + 1][0]) {
            (arg == "--record" ? options.recordTo : options.watch) = argv[++i];
        } else if (arg == "--record" || arg == "--watch") {
            // Reached when the option is the last argument or the one after it is an empty string.
            options.action = Options::Action::refuse;
            options.problem = arg + " needs a file";
            return options;
        } else {
            options.action = Options::Action::refuse;
            options.problem = "unknown argument \"" + arg + "\"";
            return options;
        }
    }
    // Tested after the loop, so the order of the two options does not matter. It replaces any
    // action set before, help and version included.
    if (!options.recordTo.empty() && !options.watch.empty()) {
        options.action = Options::Action::refuse;
        options.problem = "--record and --watch cannot go together";
    }
    return options;
}

// The default window size is written out in this text and has to follow defaultWidth and
// defaultHeight by hand.
std::string usageText() {
    return "usage: vantrel [--window | --window=WIDTHxHEIGHT] [--record FILE | --watch FILE]\n"
           "               [--help] [--version]\n"
           "\n"
           "A one-button arcade game: steer your craft through the gaps in the bars.\n"
           "\n"
           "  --window                play in a 1280x720 window instead of full screen\n"
           "  --window=WIDTHxHEIGHT   play in a window of that size\n"
           "  --record FILE           write the session to FILE as it is played\n"
           "  --watch FILE            show a recording (a best run: best-run-*.vrec beside\n"
           "                          the best scores) at its real speed; Escape leaves\n"
           "  --help                  print this help and quit\n"
           "  --version               print the version and quit\n"
           "\n"
           "Controls:\n"
           "  Space, left mouse button or any controller button\n"
           "                          main menu: start a run; in a run: reverse the drift\n"
           "  Return                  main menu: open the settings\n"
           "  BackSpace               settings: back to the main menu\n"
           "  Up / Down               settings: choose a row\n"
           "  Left / Right            settings: change its value\n"
           "  Escape                  quit\n";
}
