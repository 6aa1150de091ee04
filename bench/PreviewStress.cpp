// The preview under hostile input, one case a run, in the real window on the offscreen platform:
// what a long session, deep or many elements, a slow server and many large images cost. The
// images come from the tests' recording proxy on 127.0.0.1, reached as the desktop's proxy.
// Prints one line of figures; run it under `timeout`, as a case may not end.
//
// korvane_preview_stress animated | nested N | images N | payload FILE | slow | jpeg SCANS | png | ico | gif FILE
//                        | head line|lines|interim | frames N
#include "../tests/ui/RecordingProxy.h"
#include "ProcessMemory.h"

#include "app/Application.h"
#include "preview/PreviewImages.h"
#include "preview/PreviewPane.h"
#include "ui/Unit1.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <ctime>

using korvane::bench::memoryMib;
using korvane::bench::resetPeak;

namespace {

// Drives the real window through its own widgets: generate fills the fields and clicks the button,
// and the branch of main picked by the first argument then waits for a signal, for the proxy's
// connections to close or for a fixed time. CPU time comes from the process clock, memory from
// /proc/self/status and stalls from a timer on the window's thread. The platform and proxy
// variables are set before the objects that depend on them. Cases that report a peak reset the
// kernel's peak counter just before the measured part.
double cpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

// The longest the window's thread went without running its loop, as seen by a 10 ms timer.
class StallWatch {
public:
    StallWatch()
    {
        m_clock.start();
        // Each tick keeps the time since the last one if it is the longest so far, and restarts
        // the clock. A free loop gives about 10 ms; a block of 800 ms delays the next tick and
        // gives about 800.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_timer.start(10);
    }
    qint64 longest() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    korvane::Application app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString what = args.value(0);
    const int count = args.value(1).toInt();

    RecordingProxy proxy;
    qputenv("http_proxy", "http://127.0.0.1:" + QByteArray::number(proxy.serverPort()));
    qunsetenv("no_proxy");
    QTemporaryDir folder;
    TForm1 form(folder.filePath(QStringLiteral("result.html")).toStdString());
    form.show();
    auto* pane = form.findChild<korvane::PreviewPane*>(QStringLiteral("CppWebBrowser1"));
    QSignalSpy shown(pane, &korvane::PreviewPane::shown);

    const auto generate = [&](const QString& site, int kind = 1) {
        form.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(site);
        form.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("10.0.0.5"));
        form.findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(QStringLiteral("27015"));
        form.findChild<QRadioButton*>(QStringLiteral("RadioButton%1").arg(kind))->setChecked(true);
        shown.clear();
        form.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    };
    // From the click to the file shown in the pane and painted.
    const auto timedGenerate = [&](const QString& site) {
        QElapsedTimer clock;
        clock.start();
        generate(site);
        while (shown.isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        pane->viewport()->grab();
        return clock.elapsed();
    };
    // The peak memory counted from here on.
    const auto resetPeak = [] {
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        if (refs.open(QIODevice::WriteOnly))
            refs.write("5");
    };
    // Runs the loop until the spy has a signal or the clock reaches the limit.
    const auto waitFor = [](QSignalSpy& spy, const QElapsedTimer& clock, qint64 limitMs) {
        while (spy.isEmpty() && clock.elapsed() < limitMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    };
    QSignalSpy settledOnce(pane->findChild<korvane::PreviewImages*>(), &korvane::PreviewImages::settled);
    // Generates with the site's text from a new peak and waits at most limitMs for its images to
    // settle: the resident memory before, and the time taken.
    const auto measuredGenerate = [&](const QString& site, qint64 limitMs) {
        settledOnce.clear();
        resetPeak();
        const double before = memoryMib("VmRSS");
        QElapsedTimer clock;
        clock.start();
        generate(site);
        waitFor(settledOnce, clock, limitMs);
        return std::pair{before, clock.elapsed()};
    };
    const auto cpuOver = [](int ms) {
        const double start = cpuSeconds();
        QTest::qWait(ms);
        return (cpuSeconds() - start) * 1000 / ms;
    };

    if (what == QLatin1String("animated")) {
        QFile gif(QStringLiteral(KORVANE_TEST_DATA "/large-two-frames.gif"));
        gif.open(QIODevice::ReadOnly);
        proxy.setImage(gif.readAll());
        generate(QStringLiteral("index.html"), 9);
        QTest::qWait(3000);
        const double cpu1 = cpuOver(5000);
        const double memory1 = memoryMib("VmRSS");
        for (int i = 1; i < 20; ++i) {
            generate(QStringLiteral("index.html"), 9);
            QTest::qWait(500);
        }
        QTest::qWait(3000);
        const double cpu20 = cpuOver(5000);
        const double memory20 = memoryMib("VmRSS");
        generate(QStringLiteral("x\"><a href=\""));
        QTest::qWait(3000);
        std::printf("animated: CPU %.0f%% of a core after 1 Generate, %.0f%% after 20, %.0f%% after one more without "
                    "an image; resident %.0f MiB, %.0f MiB, %.0f MiB\n",
                    cpu1 * 100, cpu20 * 100, cpuOver(5000) * 100, memory1, memory20, memoryMib("VmRSS"));
    } else if (what == QLatin1String("nested")) {
        std::printf("nested %d: click to painted %lld ms\n", count,
                    timedGenerate("x\">" + QStringLiteral("<table><tr><td>").repeated(count)));
    } else if (what == QLatin1String("payload")) {
        // The site field holding a file's text, as a user would paste it.
        QFile payload(args.value(1));
        payload.open(QIODevice::ReadOnly);
        const QString text = QString::fromUtf8(payload.readAll());
        resetPeak();
        const qint64 painted = timedGenerate(text);
        std::printf("payload %s: click to painted %lld ms, peak resident %.0f MiB\n", qPrintable(args.value(1)),
                    painted, memoryMib("VmHWM"));
    } else if (what == QLatin1String("images")) {
        std::printf("images %d: click to painted %lld ms\n", count,
                    timedGenerate("x\">" + QStringLiteral("<img src=x>").repeated(count)));
    } else if (what == QLatin1String("slow")) {
        proxy.setAnswer(RecordingProxy::Answer::Trickle);
        QElapsedTimer clock;
        clock.start();
        generate(QStringLiteral("index.html"));
        QTest::qWait(1000);
        while (proxy.openConnections() > 0 && clock.elapsed() < 150000)
            QTest::qWait(100);
        std::printf("slow: transfer %s after %lld ms\n", proxy.openConnections() ? "still open" : "ended",
                    clock.elapsed());
    } else if (what == QLatin1String("head")) {
        // A response head without end, then the next Generate with a plain banner.
        const QString kind = args.value(1);
        proxy.setAnswer(kind == QLatin1String("interim") ? RecordingProxy::Answer::EndlessInterim
                        : kind == QLatin1String("lines") ? RecordingProxy::Answer::EndlessHeaders
                                                         : RecordingProxy::Answer::EndlessHeader);
        const auto [before, ended] = measuredGenerate(QStringLiteral("index.html"), 40000);
        const double peak = memoryMib("VmHWM");
        proxy.setAnswer(RecordingProxy::Answer::Image);
        QElapsedTimer clock;
        clock.start();
        settledOnce.clear();
        generate(QStringLiteral("index.html"), 2);
        waitFor(settledOnce, clock, 40000);
        std::printf("head %s: missing after %lld ms; resident %.0f MiB before, peak %.0f MiB; the next Generate's "
                    "banner %s after %lld ms\n",
                    qPrintable(kind), ended, before, peak,
                    settledOnce.isEmpty() || !settledOnce.first().value(0).toInt() ? "missing" : "shown",
                    clock.elapsed());
    } else if (what == QLatin1String("frames")) {
        // Sixteen GIFs of that many 1 x 1 frames, then the next Generate with a plain banner.
        proxy.setImage(RecordingProxy::gifOfFrames(count));
        QString many = QStringLiteral("x\">");
        for (int i = 0; i < 16; ++i)
            many += QStringLiteral("<img src=\"http://host%1.example.org/i.gif\">").arg(i);
        const auto [before, shownAfter] = measuredGenerate(many, 120000);
        QTest::qWait(3000);
        const double peak = memoryMib("VmHWM");
        const double held = memoryMib("VmRSS");
        proxy.setImage({});
        measuredGenerate(QStringLiteral("index.html"), 120000);
        QTest::qWait(3000);
        std::printf("frames %d: 16 GIFs of %lld bytes settled after %lld ms; resident %.0f MiB before, peak %.0f "
                    "MiB, %.0f MiB while shown, %.0f MiB after the next Generate\n",
                    count, qlonglong(RecordingProxy::gifOfFrames(count).size()), shownAfter, before, peak, held,
                    memoryMib("VmRSS"));
    } else if (what == QLatin1String("jpeg")) {
        // One 4096 x 4096 progressive JPEG of that many scans: from the click to the image shown
        // or missing, and the peak memory meanwhile.
        QImage picture(4096, 4096, QImage::Format_RGB32);
        picture.fill(QColor(0x1d, 0x23, 0x2b));
        const QByteArray bytes = RecordingProxy::progressiveJpegOf(picture, count);
        picture = QImage();
        proxy.setImage(bytes);
        resetPeak();
        const double before = memoryMib("VmRSS");
        QSignalSpy settled(pane->findChild<korvane::PreviewImages*>(), &korvane::PreviewImages::settled);
        QElapsedTimer clock;
        clock.start();
        generate(QStringLiteral("index.html"));
        waitFor(settled, clock, 600000);
        const QVariantList counts = settled.value(0);
        std::printf("jpeg of %d scans, %lld bytes: %s after %lld ms; resident %.0f MiB before, peak %.0f MiB\n", count,
                    qlonglong(bytes.size()),
                    counts.isEmpty()          ? "unsettled"
                    : counts.value(0).toInt() ? "shown"
                                              : "missing",
                    clock.elapsed(), before, memoryMib("VmHWM"));
    } else {
        QImage large(4096, 4096, QImage::Format_RGB32);
        QImage icon(5600, 5600, QImage::Format_RGB32);
        QByteArray bytes;
        if (what == QLatin1String("png")) {
            large.fill(Qt::blue);
            bytes = RecordingProxy::pngOf(large);
        } else if (what == QLatin1String("ico")) {
            icon.fill(Qt::red);
            bytes = RecordingProxy::icoAround(RecordingProxy::pngOf(icon));
        } else {
            QFile gif(args.value(1));
            gif.open(QIODevice::ReadOnly);
            bytes = gif.readAll();
        }
        large = icon = QImage();
        proxy.setImage(bytes);
        QString many = QStringLiteral("x\">");
        for (int i = 0; i < 16; ++i)
            many += QStringLiteral("<img src=\"http://host%1.example.org/i\" width=\"10\" height=\"10\">").arg(i);
        // The peak from here on, not that of making the images.
        resetPeak();
        const double before = memoryMib("VmRSS");
        StallWatch stalls;
        generate(many);
        QTest::qWait(20000);
        std::printf("%s: 16 images of %lld bytes, resident %.0f MiB before, peak %.0f MiB, now %.0f MiB; longest "
                    "stall of the window's thread %lld ms\n",
                    qPrintable(what), qlonglong(bytes.size()), before, memoryMib("VmHWM"), memoryMib("VmRSS"),
                    stalls.longest());
    }
    std::fflush(stdout);
    return 0;
}
