// vornack-xclick WINDOW_NAME X Y [SECONDS]: waits (up to SECONDS, default 10) for a top-level
// window of that name to be shown on the X display, then clicks the left button at (X, Y) in
// the window's pixels, the way a user would: through the XTEST extension, which moves the real
// pointer. Exit status 0 after the click, 1 when no such window appeared, 2 on bad arguments.
// The program tests use it to click the game's window under a virtual display.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// The two XTEST entry points, declared by their documented signatures; the library is loaded at
// run time so the helper builds without its development files.
using FakeMotion = int (*)(Display*, int screen, int x, int y, unsigned long delay);
using FakeButton = int (*)(Display*, unsigned int button, Bool press, unsigned long delay);

Window findWindow(Display* display, Window from, const std::string& name) {
    char* title = nullptr;
    if (XFetchName(display, from, &title) && title) {
        const bool match = name == title;
        XFree(title);
        if (match) return from;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, from, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) found = findWindow(display, children[i], name);
    if (children) XFree(children);
    return found;
}

bool isViewable(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

void pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: vornack-xclick WINDOW_NAME X Y [SECONDS]\n");
        return 2;
    }
    const std::string name = argv[1];
    const int x = std::atoi(argv[2]);
    const int y = std::atoi(argv[3]);
    const double seconds = argc > 4 ? std::atof(argv[4]) : 10.0;

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "vornack-xclick: cannot open the display\n");
        return 1;
    }
    void* xtest = dlopen("libXtst.so.6", RTLD_NOW);
    auto fakeMotion = xtest ? reinterpret_cast<FakeMotion>(dlsym(xtest, "XTestFakeMotionEvent")) : nullptr;
    auto fakeButton = xtest ? reinterpret_cast<FakeButton>(dlsym(xtest, "XTestFakeButtonEvent")) : nullptr;
    if (!fakeMotion || !fakeButton) {
        std::fprintf(stderr, "vornack-xclick: no XTEST library (libXtst.so.6)\n");
        return 1;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    Window window = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        window = findWindow(display, DefaultRootWindow(display), name);
        if (window && isViewable(display, window)) break;
        window = 0;
        pause(50);
    }
    if (!window) {
        std::fprintf(stderr, "vornack-xclick: no window \"%s\" appeared\n", name.c_str());
        return 1;
    }
    // Give the program time to finish launching and draw its first frames.
    pause(700);
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    fakeMotion(display, DefaultScreen(display), rootX, rootY, 0);
    XFlush(display);
    pause(100);
    fakeButton(display, 1, True, 0);
    XFlush(display);
    pause(100);
    fakeButton(display, 1, False, 0);
    XFlush(display);
    XCloseDisplay(display);
    std::printf("clicked \"%s\" at %d, %d (screen %d, %d)\n", name.c_str(), x, y, rootX, rootY);
    return 0;
}
