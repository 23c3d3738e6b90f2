// focus_thief AFTER HOLD: a test's other X client. Waits for the game's
// window ("Cooking game"), gives it the input focus, and AFTER seconds later
// takes the focus to a window of its own for HOLD seconds, then gives it
// back. Meanwhile it copies standard input to standard output, so that it
// can stand at the end of a pipe from the game and keep the game's output.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

Window find(Display* d, Window w, const char* name) {
    char* n = nullptr;
    if (XFetchName(d, w, &n) && n) {
        const bool hit = std::strcmp(n, name) == 0;
        XFree(n);
        if (hit) return w;
    }
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, w, &root, &parent, &kids, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) found = find(d, kids[i], name);
    if (kids) XFree(kids);
    return found;
}

void sleepFor(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: focus_thief AFTER HOLD\n");
        return 2;
    }
    const double after = std::atof(argv[1]), hold = std::atof(argv[2]);
    std::thread copy([] {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, stdin)) > 0;) {
            std::fwrite(buf, 1, n, stdout);
            std::fflush(stdout);
        }
    });
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "focus_thief: no display\n");
        return 1;
    }
    Window game = 0;
    for (int i = 0; i < 600 && !game; ++i) {
        game = find(d, DefaultRootWindow(d), "Cooking game");
        if (!game) sleepFor(0.1);
    }
    if (!game) {
        std::fprintf(stderr, "focus_thief: the game's window never appeared\n");
        return 1;
    }
    XSetInputFocus(d, game, RevertToParent, CurrentTime);
    XSync(d, False);
    sleepFor(after);
    const Window other = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 40, 40, 0, 0, 0);
    XMapWindow(d, other);
    XSync(d, False);
    sleepFor(0.1);
    XSetInputFocus(d, other, RevertToParent, CurrentTime);
    XSync(d, False);
    std::fprintf(stderr, "focus_thief: took the focus\n");
    sleepFor(hold);
    XSetInputFocus(d, game, RevertToParent, CurrentTime);
    XSync(d, False);
    std::fprintf(stderr, "focus_thief: gave it back\n");
    XCloseDisplay(d);
    copy.join();
    return 0;
}
