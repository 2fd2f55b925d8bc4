// vornack-xclick WINDOW_NAME SECONDS ACTION...: waits (up to SECONDS) for a top-level window of
// that name to be shown on the X display, then plays the actions in order, the way a user would:
// through the XTEST extension, which moves the real pointer and presses real keys.
//   click:X,Y   a left click at (X, Y) in the window's pixels
//   click:X,Y:FILE:TEXT[:N]
//               the same click, repeated once a second until FILE contains TEXT (N times, when
//               given; a program that is still starting may miss the first clicks)
//   key:NAME    a key pressed and released (an X key name: Escape, BackSpace, ...); NAME+NAME
//               presses them in order and releases them the other way (Alt_L+Return)
//   down:NAME, up:NAME
//               a key pressed, or released, alone (to hold it)
//   resize:W,H  asks for the window to be W x H, as a window manager's resize would
//   size:W,H    waits (up to SECONDS from the start) until the window is W x H
//   wait:MS     a pause
// Exit status 0 after the actions, 1 when no such window appeared, 2 on bad arguments. The
// program tests use it to drive the game's window under a virtual display.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The two XTEST entry points, declared by their documented signatures; the library is loaded at
// run time so the helper builds without its development files.
using FakeMotion = int (*)(Display*, int screen, int x, int y, unsigned long delay);
using FakeButton = int (*)(Display*, unsigned int button, Bool press, unsigned long delay);
using FakeKey = int (*)(Display*, unsigned int keycode, Bool press, unsigned long delay);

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

// The program may replace its window while starting (SDL re-creates it for an OpenGL renderer),
// so a window found a moment ago can be gone: such errors are ignored and the window looked up
// again before each action.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

bool isViewable(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

void pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

bool fileContains(const std::string& path, const std::string& text, int times) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    const std::string all = content.str();
    int found = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++found;
    return found >= times;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: vornack-xclick WINDOW_NAME SECONDS ACTION...\n");
        return 2;
    }
    const std::string name = argv[1];
    const double seconds = std::atof(argv[2]);

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "vornack-xclick: cannot open the display\n");
        return 1;
    }
    void* xtest = dlopen("libXtst.so.6", RTLD_NOW);
    auto fakeMotion = xtest ? reinterpret_cast<FakeMotion>(dlsym(xtest, "XTestFakeMotionEvent")) : nullptr;
    auto fakeButton = xtest ? reinterpret_cast<FakeButton>(dlsym(xtest, "XTestFakeButtonEvent")) : nullptr;
    auto fakeKey = xtest ? reinterpret_cast<FakeKey>(dlsym(xtest, "XTestFakeKeyEvent")) : nullptr;
    if (!fakeMotion || !fakeButton || !fakeKey) {
        std::fprintf(stderr, "vornack-xclick: no XTEST library (libXtst.so.6)\n");
        return 1;
    }

    XSetErrorHandler(ignoreErrors);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    auto waitForWindow = [&]() -> Window {
        while (std::chrono::steady_clock::now() < deadline) {
            Window found = findWindow(display, DefaultRootWindow(display), name);
            if (found && isViewable(display, found)) return found;
            pause(50);
        }
        std::fprintf(stderr, "vornack-xclick: no window \"%s\" appeared\n", name.c_str());
        return 0;
    };
    Window window = waitForWindow();
    if (!window) return 1;
    for (int i = 3; i < argc; ++i) {
        const std::string action = argv[i];
        int x = 0, y = 0, ms = 0, consumed = 0;
        if (std::sscanf(action.c_str(), "click:%d,%d%n", &x, &y, &consumed) == 2) {
            // An optional ":FILE:TEXT" follows the point.
            std::string file, text;
            const std::string rest = action.substr(static_cast<size_t>(consumed));
            const size_t split = rest.find(':', 1);
            int times = 1;
            if (rest.size() > 1 && rest[0] == ':' && split != std::string::npos) {
                file = rest.substr(1, split - 1);
                text = rest.substr(split + 1);
                const size_t count = text.rfind(':');
                if (count != std::string::npos && count + 1 < text.size() &&
                    text.find_first_not_of("0123456789", count + 1) == std::string::npos) {
                    times = std::atoi(text.c_str() + count + 1);
                    text.resize(count);
                }
            }
            for (;;) {
                window = waitForWindow();
                if (!window) return 1;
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
                if (file.empty()) break;
                pause(800);
                if (fileContains(file, text, times)) break;
                if (std::chrono::steady_clock::now() >= deadline) {
                    std::fprintf(stderr, "vornack-xclick: \"%s\" never showed \"%s\"\n", file.c_str(), text.c_str());
                    return 1;
                }
            }
        } else if (action.compare(0, 4, "key:") == 0 || action.compare(0, 5, "down:") == 0 ||
                   action.compare(0, 3, "up:") == 0) {
            window = waitForWindow();
            if (!window) return 1;
            const size_t colon = action.find(':');
            const std::string kind = action.substr(0, colon);
            std::vector<KeyCode> codes;
            std::stringstream names(action.substr(colon + 1));
            for (std::string keyName; std::getline(names, keyName, '+');) {
                const KeySym symbol = XStringToKeysym(keyName.c_str());
                const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
                if (!code) {
                    std::fprintf(stderr, "vornack-xclick: unknown key \"%s\"\n", keyName.c_str());
                    return 2;
                }
                codes.push_back(code);
            }
            if (kind != "up") {
                for (KeyCode code : codes) {
                    fakeKey(display, code, True, 0);
                    XFlush(display);
                    pause(30);
                }
            }
            if (kind == "key") pause(100);
            if (kind != "down") {
                for (auto it = codes.rbegin(); it != codes.rend(); ++it) {
                    fakeKey(display, *it, False, 0);
                    XFlush(display);
                    pause(30);
                }
            }
        } else if (std::sscanf(action.c_str(), "resize:%d,%d", &x, &y) == 2) {
            window = waitForWindow();
            if (!window) return 1;
            XResizeWindow(display, window, static_cast<unsigned>(x), static_cast<unsigned>(y));
            XFlush(display);
        } else if (std::sscanf(action.c_str(), "size:%d,%d", &x, &y) == 2) {
            XWindowAttributes attributes{};
            for (;;) {
                window = waitForWindow();
                if (!window) return 1;
                if (XGetWindowAttributes(display, window, &attributes) && attributes.width == x &&
                    attributes.height == y)
                    break;
                if (std::chrono::steady_clock::now() >= deadline) {
                    std::fprintf(stderr, "vornack-xclick: the window stayed %d x %d, not %d x %d\n", attributes.width,
                                 attributes.height, x, y);
                    return 1;
                }
                pause(50);
            }
        } else if (std::sscanf(action.c_str(), "wait:%d", &ms) == 1) {
            pause(ms);
        } else {
            std::fprintf(stderr, "vornack-xclick: unknown action \"%s\"\n", action.c_str());
            return 2;
        }
        std::printf("%s\n", action.c_str());
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}
