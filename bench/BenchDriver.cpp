// Runs the bench programs repeatedly, alternating between them, and prints medians with each
// figure's ratio to the first (baseline) program measured in the same run. The banner image is
// served by the tests' recording proxy on 127.0.0.1, so no traffic leaves the machine.
//
// korvane_bench [--runs N] [--settle MS] [--no-session] [--core CORE_BENCH] LABEL=PROGRAM...
#include "../tests/ui/RecordingProxy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// One LABEL=PROGRAM argument and what its runs measured. The order of the variants matters: the
// first is the baseline of every ratio.
struct Variant {
    QString label;
    QString program;
    // One value per run that reported the key, in the program's own unit; printTable scales it
    // only for display.
    std::map<QString, std::vector<double>> figures;
};

// Nanoseconds of the monotonic clock, which has an arbitrary zero, so only differences mean
// anything. A time printed by another process can be compared with it only if that process reads
// the same clock.
long long now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Takes a copy, so sorting leaves the caller's values in run order. No values give -1, which
// printTable shows as a dash.
double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // With an even count the two middle values are averaged: 1, 2, 4, 8 gives (2 + 4) / 2 = 3,
    // while 1, 3, 5 gives 3 directly.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs one program to its end (or kills it at the deadline) while the proxy goes on serving;
// returns the probe's lines as key and value, plus "start_ns" taken right before the start.
std::map<QString, long long> runOnce(const QString& program, const QStringList& arguments,
                                     const QProcessEnvironment& environment, int deadlineMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    // A local event loop rather than waitForFinished, which would stop this thread's other events
    // for the whole run.
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A program that cannot be started never emits finished; this signal reports it, and the
    // deadline ends the loop in any case.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    std::map<QString, long long> result;
    // Taken before start, so the cost of creating the process counts towards the time to first
    // paint.
    result[QStringLiteral("start_ns")] = now();
    process.start(program, arguments);
    deadline.start(deadlineMs);
    loop.exec();
    // Reached still running after the deadline. What the program printed before the kill is parsed
    // below all the same, so a stopped run may yield some of its figures.
    if (process.state() != QProcess::NotRunning) {
        std::fprintf(stderr, "%s: still running after %d ms, stopped\n", qPrintable(program), deadlineMs);
        process.kill();
        process.waitForFinished(5000);
    }
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        // Only lines of exactly three words with this marker count: "korvane-bench idle_processes
        // 4" stores 4 under idle_processes. Other output is skipped, a repeated key keeps its last
        // value, and a number that does not parse becomes 0.
        if (words.size() == 3 && words[0] == "korvane-bench")
            result[QString::fromLatin1(words[1])] = words[2].toLongLong();
    }
    return result;
}

// Prints one Markdown table with a row per key. The variants must not be empty, since the first is
// read as the baseline, and every key needs an entry in names, or at() throws.
void printTable(const QString& title, const std::vector<Variant>& variants, const QStringList& keys,
                const std::map<QString, QString>& names, double scale, const char* unit)
{
    std::printf("\n%s (median of runs; ratio to %s)\n\n| figure |", qPrintable(title), qPrintable(variants[0].label));
    for (const Variant& v : variants)
        std::printf(" %s |", qPrintable(v.label));
    for (std::size_t i = 1; i < variants.size(); ++i)
        std::printf(" %s / %s |", qPrintable(variants[i].label), qPrintable(variants[0].label));
    std::printf("\n|---|");
    // Columns after the first: one median per variant and one ratio per variant but the baseline.
    // Three variants give 3 + 2 = 5.
    for (std::size_t i = 0; i < 2 * variants.size() - 1; ++i)
        std::printf("---|");
    std::printf("\n");
    for (const QString& key : keys) {
        std::printf("| %s |", qPrintable(names.at(key)));
        std::vector<double> medians;
        for (const Variant& v : variants) {
            const auto found = v.figures.find(key);
            // The -1 marks a figure this variant never reported. It stays in medians so that the
            // indexes there still match those of variants.
            const double m = found == v.figures.end() ? -1 : median(found->second);
            medians.push_back(m);
            if (m < 0)
                std::printf(" – |");
            else
                std::printf(" %.3g %s (n=%zu) |", m / scale, unit, found->second.size());
        }
        for (std::size_t i = 1; i < variants.size(); ++i) {
            // Ratios use the unscaled medians: 200 against a baseline of 100 prints 2.00x. A
            // baseline of zero or -1 gives a dash, which also keeps the division from a zero
            // divisor.
            if (medians[0] > 0 && medians[i] >= 0)
                std::printf(" %.2fx |", medians[i] / medians[0]);
            else
                std::printf(" – |");
        }
        std::printf("\n");
    }
    std::fflush(stdout);
}

// Runs the Google Benchmark program once, letting it do the repetitions itself, and sets each
// median against a floor: a simpler benchmark from the same output.
void runCore(const QString& program, int runs)
{
    QProcess process;
    process.start(program,
                  {QStringLiteral("--benchmark_format=json"), QStringLiteral("--benchmark_repetitions=%1").arg(runs),
                   QStringLiteral("--benchmark_report_aggregates_only=true")});
    // Ten minutes at most; a program that could not start ends up here too. On return the QProcess
    // destructor kills a process that is still running.
    if (!process.waitForFinished(600000)) {
        std::fprintf(stderr, "%s did not finish\n", qPrintable(program));
        return;
    }
    std::map<QString, double> medians;
    const QJsonArray benchmarks =
        QJsonDocument::fromJson(process.readAllStandardOutput()).object().value(QStringLiteral("benchmarks")).toArray();
    for (const auto& entry : benchmarks) {
        const QJsonObject b = entry.toObject();
        // The report also holds other aggregates, such as the mean and the deviation. The run_name
        // lacks the aggregate's suffix, so it can be matched with the floor names below. The value
        // is in the benchmark's own time unit, printed as ns, which is the library's default.
        if (b.value(QStringLiteral("aggregate_name")).toString() == QLatin1String("median"))
            medians[b.value(QStringLiteral("run_name")).toString()] = b.value(QStringLiteral("real_time")).toDouble();
    }
    std::printf("\nBanner core, Google Benchmark (median of %d repetitions; ratio to the floor)\n\n"
                "| benchmark | median | floor | ratio |\n|---|---|---|---|\n",
                runs);
    for (const auto& [name, time] : medians) {
        // Chosen by prefix, so variations of a benchmark share one floor. The floors themselves
        // match neither prefix and get a row without a ratio.
        const QString floor = name.startsWith(QLatin1String("BM_BuildSnippet")) ? QStringLiteral("BM_CopyLine")
                              : name.startsWith(QLatin1String("BM_GenerateSnippets"))
                                  ? QStringLiteral("BM_WriteSameBytesWithStdio")
                                  : QString();
        // The count must come before medians[floor]: on a missing key the operator would insert a
        // zero, changing the map during the loop and dividing by zero.
        if (floor.isEmpty() || !medians.count(floor))
            std::printf("| %s | %.0f ns | | |\n", qPrintable(name), time);
        else
            std::printf("| %s | %.0f ns | %s | %.2fx |\n", qPrintable(name), time, qPrintable(floor),
                        time / medians[floor]);
    }
    std::fflush(stdout);
}

} // namespace

// Parses the arguments, runs the core benchmark if asked, then measures every variant in two
// rounds, first paint and session, and prints the tables at the end. Progress goes to stderr, so
// stdout holds only the tables and can be redirected.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 11;
    int settleMs = 3000;
    bool session = true;
    QString core;
    std::vector<Variant> variants;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // An option that takes a value consumes the next argument; as the last argument it falls
        // through to the usage text. A run count that is no number or below 1 becomes 1. A variant
        // is split at its first equals sign only: old=/a/b=c has the label old and the program
        // /a/b=c.
        if (arg == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (arg == QLatin1String("--settle") && i + 1 < args.size())
            settleMs = args[++i].toInt();
        else if (arg == QLatin1String("--no-session"))
            session = false;
        else if (arg == QLatin1String("--core") && i + 1 < args.size())
            core = args[++i];
        else if (arg.contains(u'='))
            variants.push_back({arg.section(u'=', 0, 0), arg.section(u'=', 1), {}});
        else {
            std::fprintf(stderr, "usage: korvane_bench [--runs N] [--settle MS] [--no-session] [--core CORE_BENCH] "
                                 "BASELINE_LABEL=PROGRAM LABEL=PROGRAM...\n");
            return 2;
        }
    }

    if (!core.isEmpty())
        runCore(core, runs);
    // With --core alone the work ends here, before a proxy is made.
    if (variants.empty())
        return 0;

    // Lives until main returns, since every run below is pointed at its port.
    RecordingProxy proxy;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The proxy the desktop would set; for an older build with the browser engine, its own flag too.
    const QString proxyAddress = QStringLiteral("http://127.0.0.1:%1").arg(proxy.serverPort());
    environment.insert(QStringLiteral("http_proxy"), proxyAddress);
    // An exemption list inherited from the user's environment could let requests go round the
    // proxy.
    environment.remove(QStringLiteral("no_proxy"));
    const QString flags = environment.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
    // Flags the user already set are kept, with the proxy flag added after a space.
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                       (flags.isEmpty() ? QString() : flags + u' ') + QStringLiteral("--proxy-server=") + proxyAddress);

    // Both modes start from the same proxy settings; the copies differ only in the variables that
    // tell the program what to measure.
    QProcessEnvironment paintEnvironment = environment;
    paintEnvironment.insert(QStringLiteral("KORVANE_BENCH_MODE"), QStringLiteral("paint"));
    QProcessEnvironment sessionEnvironment = environment;
    sessionEnvironment.insert(QStringLiteral("KORVANE_BENCH_MODE"), QStringLiteral("session"));
    sessionEnvironment.insert(QStringLiteral("KORVANE_BENCH_SETTLE_MS"), QString::number(settleMs));

    // One start each that is not counted: it fills the file cache.
    for (Variant& v : variants)
        runOnce(v.program, {}, paintEnvironment, 60000);

    // Runs are the outer loop, so the variants take turns and a slow change in the machine's load
    // falls on all of them rather than on one.
    for (int run = 0; run < runs; ++run) {
        std::fprintf(stderr, "\rfirst paint: run %d of %d", run + 1, runs);
        for (Variant& v : variants) {
            auto r = runOnce(v.program, {}, paintEnvironment, 60000);
            // Without this check, operator[] would supply 0 for a missing time and record a large
            // negative figure. A run that reported nothing adds nothing, so the n in the table can
            // be smaller than the number of runs.
            if (r.count(QStringLiteral("first_paint_ns")))
                v.figures[QStringLiteral("first_paint")].push_back(
                    double(r[QStringLiteral("first_paint_ns")] - r[QStringLiteral("start_ns")]));
        }
    }
    std::fprintf(stderr, "\n");
    // With --no-session the condition fails at once and no session is run.
    for (int run = 0; session && run < runs; ++run) {
        std::fprintf(stderr, "\rsession: run %d of %d", run + 1, runs);
        for (Variant& v : variants) {
            auto r = runOnce(v.program, {}, sessionEnvironment, 120000);
            for (const auto& [key, value] : r) {
                // Start and paint times are raw clock readings, not durations, so they are no
                // figures here. Negative values are dropped and do not enter the median.
                if (key != QLatin1String("start_ns") && key != QLatin1String("first_paint_ns") && value >= 0)
                    v.figures[key].push_back(double(value));
            }
        }
    }
    std::fprintf(stderr, "\n");

    // Row titles by key. A key passed to printTable below must be listed here; a figure that a
    // program reports under another key is collected but not shown.
    const std::map<QString, QString> names = {
        {QStringLiteral("first_paint"), QStringLiteral("start to first paint of the window")},
        {QStringLiteral("idle_pss_kib"), QStringLiteral("PSS of the process tree, idle after start")},
        {QStringLiteral("generated_pss_kib"), QStringLiteral("PSS of the process tree after one Generate")},
        {QStringLiteral("idle_processes"), QStringLiteral("processes, idle after start")},
        {QStringLiteral("generated_processes"), QStringLiteral("processes after one Generate")},
        {QStringLiteral("click_returned_ns"), QStringLiteral("click on Button1 until the click returns")},
        {QStringLiteral("click_to_file_closed_ns"), QStringLiteral("click on Button1 to the result file closed")},
        {QStringLiteral("click_to_banner_loaded_ns"),
         QStringLiteral("click on Button1 to the banner loaded in the pane")},
    };
    // The scale turns the stored unit into the shown one: 250000000 ns / 1e6 = 250 ms here, and
    // 153600 KiB / 1024 = 150 MiB in the memory table.
    printTable(QStringLiteral("Start"), variants, {QStringLiteral("first_paint")}, names, 1e6, "ms");
    if (session) {
        printTable(QStringLiteral("Memory"), variants,
                   {QStringLiteral("idle_pss_kib"), QStringLiteral("generated_pss_kib")}, names, 1024, "MiB");
        printTable(QStringLiteral("Processes"), variants,
                   {QStringLiteral("idle_processes"), QStringLiteral("generated_processes")}, names, 1, "");
        printTable(QStringLiteral("Generate"), variants,
                   {QStringLiteral("click_returned_ns"), QStringLiteral("click_to_file_closed_ns"),
                    QStringLiteral("click_to_banner_loaded_ns")},
                   names, 1e6, "ms");
    }
    return 0;
}
