#pragma once

namespace korvane {

// Qt ends the process when no platform plugin starts (no display, or one that does not answer): with
// a message that tells the user to reinstall, and abort's exit code. While this lives, around the
// making of the application object, that end is one line on the terminal instead, which says why and
// how to use Korvane without a desktop (korvane-vnc), and exit code 0. Qt's messages meanwhile (the
// platform plugins' reasons) and whatever else is written to stderr are held back until the platform
// is up, then passed on; on that end the line gives the first reason instead. POSIX systems only.
class PlatformStartGuard {
public:
    PlatformStartGuard();
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
};

} // namespace korvane
