#include "PlatformStart.h"

#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

namespace korvane {

namespace {

struct HeldMessage {
    QtMsgType type;
    std::string category, file, function;
    int line;
    QString text;
};

std::mutex heldLock;
// Filled and emptied only while the platform starts, long after static initialisation.
std::vector<HeldMessage> held; // clazy:exclude=non-pod-global-static
QtMessageHandler previous = nullptr;
// The terminal's stderr while the platform starts, and the file that takes what is written there
// meanwhile: the X library writes a server's refusal ("Authorization required, ...") itself.
int terminal = -1;
std::FILE* written = nullptr;

// Puts the terminal back as stderr, and on the way what was written meanwhile, unless dropped.
void restoreStderr(bool keep)
{
    if (terminal < 0)
        return;
    std::fflush(stderr);
    ::dup2(terminal, STDERR_FILENO);
    if (keep) {
        std::rewind(written);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, written)) > 0;)
            if (::write(STDERR_FILENO, buffer, n) < 0)
                break;
    }
    std::fclose(written);
    ::close(terminal);
    terminal = -1;
    written = nullptr;
}

std::string orEmpty(const char* text)
{
    return text ? text : "";
}

const char* orNull(const std::string& text)
{
    return text.empty() ? nullptr : text.c_str();
}

// The line, from the display variables as set ("" when unset) and what the platform plugins said.
QString noPlatformLine(const QString& display, const QString& waylandDisplay, const QString& reason)
{
    QStringList named;
    if (!display.isEmpty())
        named << QStringLiteral("DISPLAY=%1").arg(display);
    if (!waylandDisplay.isEmpty())
        named << QStringLiteral("WAYLAND_DISPLAY=%1").arg(waylandDisplay);
    QString why = named.isEmpty()
                      ? QStringLiteral(
                          "there is no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set)")
                      : QStringLiteral("the window cannot be shown on %1").arg(named.join(QStringLiteral(" or ")));
    const QString said = reason.simplified();
    if (!named.isEmpty() && !said.isEmpty())
        why += QStringLiteral(" (Qt: %1)").arg(said);
    return QStringLiteral("korvane: %1. Without a desktop, korvane-vnc shows it on a VNC screen on 127.0.0.1 "
                          "(man korvane-vnc).")
        .arg(why);
}

void holdOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        // The plugin's own words (xcb: "could not connect to display :1"), not the loader's after them.
        QString reason;
        {
            const std::lock_guard lock(heldLock);
            const auto own = std::find_if(held.begin(), held.end(),
                                          [](const HeldMessage& entry) { return entry.category != "qt.qpa.plugin"; });
            if (own != held.end())
                reason = own->text;
            else if (!held.empty())
                reason = held.front().text;
        }
        const QString line = noPlatformLine(qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"),
                                            reason);
        restoreStderr(false);
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        std::fflush(nullptr);
        std::_Exit(0);
    }
    // Called from Qt's own frames: nothing may be thrown from here.
    try {
        const std::lock_guard lock(heldLock);
        held.push_back(
            {type, orEmpty(context.category), orEmpty(context.file), orEmpty(context.function), context.line, message});
    } catch (...) {
        previous(type, context, message);
    }
}

} // namespace

PlatformStartGuard::PlatformStartGuard()
{
    previous = qInstallMessageHandler(holdOrEnd);
    std::fflush(stderr);
    written = std::tmpfile();
    terminal = written ? ::dup(STDERR_FILENO) : -1;
    if (terminal >= 0 && ::dup2(::fileno(written), STDERR_FILENO) < 0) {
        ::close(terminal);
        terminal = -1;
    }
    if (terminal < 0 && written) {
        std::fclose(written);
        written = nullptr;
    }
}

PlatformStartGuard::~PlatformStartGuard()
{
    qInstallMessageHandler(previous);
    restoreStderr(true);
    std::vector<HeldMessage> messages;
    {
        const std::lock_guard lock(heldLock);
        messages.swap(held);
    }
    for (const HeldMessage& message : messages) {
        const QMessageLogContext context(orNull(message.file), message.line, orNull(message.function),
                                         orNull(message.category));
        previous(message.type, context, message.text);
    }
}

} // namespace korvane
