// Pastes of every size through the real window, one case a process: the paste by the route a user
// takes, Создать, Создать again with the same fields, the copy-as menu, a key typed in the field,
// and Создать once more after an ordinary text was typed over the field. For each step it gives the
// time until the window has painted (and the preview has shown the file) and the process's peak and
// resident memory. With --parts, the parts of that work alone, each in a process of its own: the
// field taking the text, the result box, the status announcement, the copy-as forms, the file write
// and the preview's read of the file. The banner comes from the tests' recording proxy on 127.0.0.1.
//
// korvane_paste_bench [--xclip]          every case, a table row each
// korvane_paste_bench --parts             every part, for each text a field can hold
// korvane_paste_bench [--xclip] --case FIELD ROUTE TEXT COUNT
// korvane_paste_bench --part PART TEXT COUNT
//   ROUTE: ctrl-v | shift-insert | middle-click | menu | drop
//   TEXT:  line (a site address COUNT characters long) | newlines (COUNT line feeds) | digits
//   PART:  field | box | status | forms | file | preview
//   --xclip: the clipboard is held by xclip, another program, as when a user pastes from one
#include "../tests/ui/FieldRoutes.h"
#include "../tests/ui/RecordingProxy.h"
#include "ProcessMemory.h"

#include "app/Application.h"
#include "banner/BannerCatalogue.h"
#include "banner/BannerForms.h"
#include "banner/ResultFile.h"
#include "banner/Snippet.h"
#include "preview/PreviewPane.h"
#include "ui/InputField.h"
#include "ui/ResultBox.h"
#include "ui/ResultContextMenu.h"
#include "ui/ResultStatus.h"
#include "ui/Unit1.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <map>
#include <memory>

using korvane::bench::memoryMib;
using korvane::bench::resetPeak;

namespace {

QString textOf(const QString& kind, qsizetype count)
{
    if (kind == QLatin1String("newlines"))
        return QString(count, u'\n');
    if (kind == QLatin1String("digits")) {
        QString digits = QStringLiteral("1234567890").repeated(count / 10 + 1);
        digits.truncate(count);
        return digits;
    }
    QString line = QStringLiteral("http://example.org/");
    line.append(QString(std::max<qsizetype>(0, count - line.size()), u'w'));
    line.truncate(count);
    return line;
}

// What a step took and the memory: resident at its start, the peak since and resident at its end.
struct Step {
    qint64 ms = -1;
    double peakMib = -1;
    double residentMib = -1;
    double startMib = -1;
};

class Stopwatch {
public:
    Stopwatch()
        : m_startMib(memoryMib("VmRSS"))
    {
        resetPeak();
        m_clock.start();
    }
    Step stop() const { return {m_clock.elapsed(), memoryMib("VmHWM"), memoryMib("VmRSS"), m_startMib}; }

private:
    double m_startMib;
    QElapsedTimer m_clock;
};

void print(const char* key, const Step& step)
{
    std::printf("%s %lld %.0f %.0f %.0f\n", key, qlonglong(step.ms), step.peakMib, step.residentMib, step.startMib);
    std::fflush(stdout);
}

void print(const char* key, double value)
{
    std::printf("%s %.0f\n", key, value);
    std::fflush(stdout);
}

void showOnScreen(QWidget& widget)
{
    widget.show();
    widget.activateWindow();
    if (!QTest::qWaitForWindowActive(&widget))
        std::fprintf(stderr, "the window did not become active\n");
}

// Waits for the pane to have shown the file, then paints it.
void waitShown(QSignalSpy& shown, korvane::PreviewPane* pane)
{
    QElapsedTimer clock;
    clock.start();
    while (shown.isEmpty() && clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    pane->viewport()->repaint();
}

// The clipboard (or, for a middle click, the selection) holding the text: in this process, or in
// xclip, another program, for as long as the object lives.
class ClipboardText {
public:
    ClipboardText(const QString& text, QClipboard::Mode mode, bool otherProgram)
    {
        if (!otherProgram) {
            QGuiApplication::clipboard()->setText(text, mode);
            return;
        }
        QFile file(m_folder.filePath(QStringLiteral("clip")));
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
        file.close();
        QSignalSpy changed(QGuiApplication::clipboard(), &QClipboard::changed);
        m_xclip.start(QStringLiteral("xclip"),
                      {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                       mode == QClipboard::Selection ? QStringLiteral("primary") : QStringLiteral("clipboard"),
                       QStringLiteral("-i"), file.fileName()});
        if (!m_xclip.waitForStarted() || !changed.wait(10000))
            std::fprintf(stderr, "xclip did not take the clipboard\n");
    }
    ~ClipboardText()
    {
        if (m_xclip.state() != QProcess::NotRunning) {
            m_xclip.kill();
            m_xclip.waitForFinished();
        }
    }

private:
    QTemporaryDir m_folder;
    QProcess m_xclip;
};

int runCase(const QStringList& args, bool otherProgram)
{
    const QString fieldName = args.value(0);
    const QString route = args.value(1);

    RecordingProxy proxy;
    qputenv("http_proxy", "http://127.0.0.1:" + QByteArray::number(proxy.serverPort()));
    qunsetenv("no_proxy");
    QTemporaryDir folder;
    auto form = std::make_unique<TForm1>(folder.filePath(QStringLiteral("result.html")).toStdString());
    showOnScreen(*form);
    auto* field = form->findChild<QLineEdit*>(fieldName);
    auto* button = form->findChild<QPushButton*>(QStringLiteral("Button1"));
    auto* pane = form->findChild<korvane::PreviewPane*>(QStringLiteral("CppWebBrowser1"));
    QSignalSpy shown(pane, &korvane::PreviewPane::shown);
    // The window as it idles after one ordinary Generate.
    button->click();
    waitShown(shown, pane);
    QTest::qWait(1000);
    print("idle_mib", memoryMib("VmRSS"));

    QString text = textOf(args.value(2), args.value(3).toLongLong());
    {
        // A drop brings its own text; every other route reads it from the clipboard or selection.
        const bool drop = route == QLatin1String("drop");
        const QClipboard::Mode mode = route == QLatin1String("middle-click") ? QClipboard::Selection
                                                                             : QClipboard::Clipboard;
        const std::unique_ptr<ClipboardText> clip(drop ? nullptr : new ClipboardText(text, mode, otherProgram));
        if (!drop)
            text = QString();
        print("clipboard_mib", memoryMib("VmRSS"));
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        const Stopwatch paste;
        if (!fieldRoutes::enter(field, route, text))
            std::fprintf(stderr, "the route %s could not be taken\n", qPrintable(route));
        form->repaint();
        print("paste", paste.stop());
    }
    text = QString();
    print("field_length", double(field->text().size()));
    QTest::qWait(500);

    const auto generate = [&](const char* key) {
        shown.clear();
        const Stopwatch click;
        QTest::mouseClick(button, Qt::LeftButton);
        print((QByteArray(key) + "_file").constData(), click.stop());
        form->repaint();
        waitShown(shown, pane);
        print(key, click.stop());
        QTest::qWait(500);
        print((QByteArray(key) + "_after_mib").constData(), memoryMib("VmRSS"));
    };
    generate("generate");
    generate("again");

    {
        const Stopwatch forms;
        const std::unique_ptr<QMenu> menu(form->createMemo1ContextMenu());
        print("forms", forms.stop());
    }

    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field, Qt::Key_End);
    const Stopwatch key;
    QTest::keyClick(field, Qt::Key_Backspace);
    field->repaint();
    print("key", key.stop());

    // An ordinary text typed over the whole field, then Создать.
    field->selectAll();
    QTest::keyClicks(field, fieldName == QLatin1String("Edit1") ? QStringLiteral("http://example.org/")
                                                                : QStringLiteral("27015"));
    generate("plain");
#if defined(__GLIBC__)
    // What the allocator would give back if asked.
    malloc_trim(0);
    print("plain_trimmed_mib", memoryMib("VmRSS"));
#endif
    return 0;
}

// The line a Generate makes of the site address, the server's address and port.
QString lineOf(const QString& site)
{
    return QString::fromLocal8Bit(korvane::buildSnippet(korvane::BannerCatalogue::at(1),
                                                        {site.toLocal8Bit().toStdString(), "10.0.0.5", "27015"}));
}

int runPart(const QStringList& args)
{
    const QString part = args.value(0);
    QString site = textOf(args.value(1), args.value(2).toLongLong());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("result.html"));
    const QSize size(193, 297);

    if (part == QLatin1String("field")) {
        QLineEdit field;
        field.setMaxLength(std::numeric_limits<int>::max());
        field.resize(161, 21);
        showOnScreen(field);
        const Stopwatch insert;
        field.insert(site);
        field.repaint();
        print("part", insert.stop());
        return 0;
    }

    if (part == QLatin1String("file") || part == QLatin1String("preview")) {
        const std::string text = lineOf(site).toLocal8Bit().toStdString() + "\r\n";
        site = QString();
        korvane::PreviewPane pane;
        pane.resize(size);
        showOnScreen(pane);
        const Stopwatch write;
        korvane::writeResultFile(path.toStdString(), text);
        if (part == QLatin1String("file")) {
            print("part", write.stop());
            return 0;
        }
        const Stopwatch read;
        QSignalSpy shown(&pane, &korvane::PreviewPane::shown);
        pane.showPreview(path);
        waitShown(shown, &pane);
        print("part", read.stop());
        return 0;
    }

    const QString line = lineOf(site);
    QWidget window;
    window.resize(size.width() * 2, size.height());
    auto* box = new korvane::ResultBox(&window);
    box->setGeometry(QRect(QPoint(), size));
    box->setReadOnly(true);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* pane = new korvane::PreviewPane(&window);
    pane->setGeometry(QRect(QPoint(size.width(), 0), size));
    auto* status = new korvane::ResultStatus(pane, &window);
    showOnScreen(window);
    box->clearLines();
    box->appendLine(QStringLiteral("<a href=\"http://example.org/\">"));
    box->repaint();

    if (part == QLatin1String("box")) {
        const Stopwatch append;
        box->clearLines();
        box->appendLine(line);
        box->repaint();
        print("part", append.stop());
    } else if (part == QLatin1String("status")) {
        const Stopwatch add;
        status->clearLines();
        status->addLine(line);
        print("part", add.stop());
    } else if (part == QLatin1String("forms")) {
        box->clearLines();
        box->appendLine(line);
        korvane::GeneratedBanners banners;
        banners.inputs = {site.toLocal8Bit().toStdString(), "10.0.0.5", "27015"};
        banners.positions = {1};
        site = QString();
        const Stopwatch forms;
        const std::unique_ptr<QMenu> menu(korvane::createResultContextMenu(box, banners));
        print("part", forms.stop());
    }
    return 0;
}

struct Case {
    const char* label;
    const char* field;
    const char* route;
    const char* text;
    qint64 count;
};

const Case cases[] = {
    {"a 50 MiB line into the site field (Ctrl+V)", "Edit1", "ctrl-v", "line", 50 * 1024 * 1024},
    {"a 5 MiB line into the site field (Ctrl+V)", "Edit1", "ctrl-v", "line", 5 * 1024 * 1024},
    {"524,288 newlines into the site field (Ctrl+V)", "Edit1", "ctrl-v", "newlines", 524'288},
    {"10 MB into the IP field (Shift+Insert)", "Edit2", "shift-insert", "digits", 10'000'000},
    {"10 MB into the IP field (middle click)", "Edit2", "middle-click", "digits", 10'000'000},
    {"10 MB into the port field (the menu's Paste)", "Edit3", "menu", "digits", 10'000'000},
    {"10 MB dropped on the port field", "Edit3", "drop", "digits", 10'000'000},
    {"a 2 MiB line into the site field (Ctrl+V)", "Edit1", "ctrl-v", "line", 2 * 1024 * 1024},
    {"2 MiB of newlines into the site field (Ctrl+V)", "Edit1", "ctrl-v", "newlines", 2 * 1024 * 1024},
};

// Runs this program on one case or part and returns what it printed, key by key.
std::map<QString, QStringList> runChild(const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    std::map<QString, QStringList> figures;
    if (!child.waitForFinished(600000)) {
        child.kill();
        child.waitForFinished();
        figures[QStringLiteral("timeout")] = {};
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QStringList words = QString::fromLatin1(line).split(u' ', Qt::SkipEmptyParts);
        if (!words.isEmpty())
            figures[words[0]] = words.mid(1);
    }
    return figures;
}

// "1.23 s, 456 MiB": a step's time and its peak, or with ownShare, the peak above its start.
QString stepCell(const std::map<QString, QStringList>& figures, const QString& key, bool ownShare = false)
{
    const auto found = figures.find(key);
    if (found == figures.end() || found->second.size() < 4)
        return QStringLiteral("–");
    const double ms = found->second[0].toDouble();
    const QString time = ms >= 1000 ? QStringLiteral("%1 s").arg(ms / 1000, 0, 'f', 2)
                                    : QStringLiteral("%1 ms").arg(ms);
    const double peak = found->second[1].toDouble();
    return ownShare ? QStringLiteral("%1, +%2 MiB").arg(time).arg(peak - found->second[3].toDouble(), 0, 'f', 0)
                    : QStringLiteral("%1, %2 MiB").arg(time).arg(peak, 0, 'f', 0);
}

QString mibCell(const std::map<QString, QStringList>& figures, const QString& key)
{
    const auto found = figures.find(key);
    return found == figures.end() || found->second.isEmpty() ? QStringLiteral("–")
                                                             : found->second[0] + QStringLiteral(" MiB");
}

void runTable(const QStringList& options)
{
    std::printf(
        "| pasted | field holds | paste: time, peak | Создать | Создать again | copy-as menu | Backspace | "
        "resident after Создать again | after an ordinary text and Создать | idle |\n|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Case& c : cases) {
        const auto figures = runChild(options
                                      + QStringList{QStringLiteral("--case"), QString::fromLatin1(c.field),
                                                    QString::fromLatin1(c.route), QString::fromLatin1(c.text),
                                                    QString::number(c.count)});
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", c.label,
                    qPrintable(figures.count(QStringLiteral("field_length"))
                                   ? QLocale(QLocale::English)
                                         .toString(figures.at(QStringLiteral("field_length")).value(0).toLongLong())
                                   : QStringLiteral("–")),
                    qPrintable(stepCell(figures, QStringLiteral("paste"))),
                    qPrintable(stepCell(figures, QStringLiteral("generate"))),
                    qPrintable(stepCell(figures, QStringLiteral("again"))),
                    qPrintable(stepCell(figures, QStringLiteral("forms"))),
                    qPrintable(stepCell(figures, QStringLiteral("key"))),
                    qPrintable(mibCell(figures, QStringLiteral("again_after_mib"))),
                    qPrintable(mibCell(figures, QStringLiteral("plain_after_mib"))),
                    qPrintable(mibCell(figures, QStringLiteral("idle_mib"))));
        std::fflush(stdout);
    }
}

void runParts(const QStringList& options)
{
    const char* parts[] = {"field", "box", "status", "forms", "file", "preview"};
    std::printf("\n| site field holds | the field | the result box | the status announcement | the copy-as "
                "forms | the file write | the preview's read |\n|---|---|---|---|---|---|---|\n");
    for (const Case& c : cases) {
        if (qstrcmp(c.field, "Edit1") != 0 || c.count > korvane::InputField::lengthLimit)
            continue;
        std::printf("| %s of %s |", c.text, qPrintable(QLocale(QLocale::English).toString(c.count)));
        for (const char* part : parts) {
            const auto figures = runChild(options
                                          + QStringList{QStringLiteral("--part"), QString::fromLatin1(part),
                                                        QString::fromLatin1(c.text), QString::number(c.count)});
            std::printf(" %s |", qPrintable(stepCell(figures, QStringLiteral("part"), true)));
            std::fflush(stdout);
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    korvane::Application app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QStringList options;
    if (args.removeAll(QStringLiteral("--xclip")) > 0)
        options << QStringLiteral("--xclip");
    if (args.value(0) == QLatin1String("--case"))
        return runCase(args.mid(1), options.contains(QStringLiteral("--xclip")));
    if (args.value(0) == QLatin1String("--part"))
        return runPart(args.mid(1));
    if (args.value(0) == QLatin1String("--parts")) {
        runParts(options);
        return 0;
    }
    runTable(options);
    return 0;
}
