// Linked into every program of the sanitizer build only.
//
// The graphics driver is a library that OpenGL loads with dlopen and drops
// with dlclose when the window goes. Memory it still points to from its own
// static data becomes unreachable the moment its pages are unmapped, so the
// leak check at exit reports it from "<unknown module>", where no
// suppression can name it. Keeping every library mapped until the process
// ends lets the leak check see those roots and judge only what is really
// lost. The program exits right after, so nothing is held for long.
extern "C" int dlclose(void*) { return 0; }
