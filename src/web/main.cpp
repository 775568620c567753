// The game in a browser: the page's canvas, speakers, keys and score store
// made once, then either the game itself or, for index.html?script=NAME, a
// replay script with its trace in the console (see trace_run.cpp).
#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "asset_table.hpp"
#include "page.hpp"

namespace {

// The page's ?script= parameter; null when there is none.
// The body is JavaScript, which the formatter would mangle.
// clang-format off
EM_JS(char*, scriptParameter, (), {
    var name = new URLSearchParams(location.search).get('script');
    if (name == null) return 0;
    var size = lengthBytesUTF8(name) + 1;
    var text = _malloc(size);
    stringToUTF8(name, text, size);
    return text;
});
// clang-format on

}  // namespace

int main() {
    // Lives as long as the page.
    auto* page = new Page();
    char* script = scriptParameter();
    // The game as played has the browser decode its pictures, off this
    // thread, while the rest of the page is made.
    if (!script) startBrowserDecodes(*page);
    page->screen.open("#canvas");
    // The loading screen's text needs its font before anything else.
    page->screen.loadFont(assetPath(page->dataDir, assetFile(AssetRole::font)));
    page->store.mount();
    if (script) {
        const std::string name = script;
        std::free(script);
        startTrace(*page, name);
    } else {
        page->input.listen("#page", &page->speakers);
        startPlay(*page);
    }
    return 0;
}
