// Usage: korvane_close_window WINDOW-ID
// Sends WM_DELETE_WINDOW to the window on $DISPLAY, as a window manager's close button would.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

// Checks its argument before touching the display and exits with 2 for bad usage, 1 when the
// display or the sending fails, and 0 once the request is sent, whether or not the window then
// closes.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s WINDOW-ID\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    // Base 0 reads the prefix, so 0x1a and 26 name the same window.
    const unsigned long window = std::strtoul(argv[1], &end, 0);
    // An empty argument also leaves end at a terminator, so it is tested separately.
    if (*argv[1] == '\0' || *end != '\0') {
        std::fprintf(stderr, "not a window id: %s\n", argv[1]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display %s\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(unset)");
        return 1;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, the event goes to the client that created the window.
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    if (!sent) {
        std::fprintf(stderr, "could not send WM_DELETE_WINDOW to window %s\n", argv[1]);
        return 1;
    }
    return 0;
}
