// Start-up as a player sees it: preloaded into a program (LD_PRELOAD), this
// wraps glXSwapBuffers and writes one line per buffer swap to standard
// output, with the monotonic clock's reading once the swap has returned:
//
//   {"swap":1,"swapAt":12345.678901}
//
// The benchmark reads the same clock just before it starts the program, so
// the first line's time less that reading is exec to first picture, for
// any program, with nothing of the program's own in the measure. With
// VANTREL_SWAP_QUIT=N set, the program ends right after its Nth swap.
#include <GL/glx.h>
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

using Swap = void (*)(Display*, GLXDrawable);

long long swaps = 0;

}  // namespace

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    static const long long quitAfter = [] {
        const char* quit = std::getenv("VANTREL_SWAP_QUIT");
        return quit ? std::atoll(quit) : 0;
    }();
    real(display, drawable);
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[96];
    const int n = std::snprintf(line, sizeof line, "{\"swap\":%lld,\"swapAt\":%lld.%09ld}\n",
                                ++swaps, static_cast<long long>(now.tv_sec), now.tv_nsec);
    ssize_t ignored = ::write(1, line, static_cast<std::size_t>(n));
    (void)ignored;
    if (quitAfter > 0 && swaps >= quitAfter) ::_exit(0);
}
