// The banner core under Google Benchmark. Each figure has a floor next to it: the least work that
// gives the same result (copying a finished line; writing the same bytes with stdio).
#include "banner/BannerCatalogue.h"
#include "banner/GenerateCommand.h"
#include "banner/ResultFile.h"
#include "banner/ResultText.h"
#include "banner/Snippet.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace korvane;

namespace {

// Times the building of one snippet line and the whole Generate command, the latter through a view
// that needs no GUI. The inputs are the same throughout, so the figures can be compared. Both
// benchmarks that write a file use the same scratch path and remove the file after their loop,
// outside the timed part.
const SnippetInputs inputs{"http://example.org/", "10.0.0.5", "27015"};

// The window stand-in: fixed inputs, one or all kinds selected, the preview a no-op.
class FakeView : public GenerateView {
public:
    explicit FakeView(bool allKinds)
        : m_allKinds(allKinds)
    {
    }

    std::string siteAddressText() const override { return inputs.siteAddress; }
    std::string serverIpText() const override { return inputs.serverIp; }
    std::string serverPortText() const override { return inputs.serverPort; }
    bool isKindSelected(int position) const override { return m_allKinds || position == 1; }
    // The view outlives the single iteration, so lines not dropped here would pile up from run to
    // run.
    void clearResult() override { m_shown.lines.clear(); }
    void appendResultLine(const std::string& line, const BannerKind&, const SnippetInputs&) override
    {
        m_shown.lines.push_back(line);
    }
    void showPreview(const std::string& path) override { benchmark::DoNotOptimize(path.data()); }

private:
    bool m_allKinds;
    ResultText m_shown;
};

std::string scratchPath()
{
    // The process id keeps two runs at the same time from writing to one file.
    return (std::filesystem::temp_directory_path() / ("korvane-bench-" + std::to_string(::getpid()) + ".html"))
        .string();
}

void BM_CopyLine(benchmark::State& state)
{
    const std::string line = buildSnippet(BannerCatalogue::at(1), inputs);
    for (auto _ : state) {
        std::string copy(line);
        // Keeps the compiler from dropping a copy that nothing else reads.
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyLine);

void BM_BuildSnippet(benchmark::State& state)
{
    const BannerKind& kind = BannerCatalogue::at(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string line = buildSnippet(kind, inputs);
        benchmark::DoNotOptimize(line.data());
    }
}
// Each argument is a catalogue position, timed as a benchmark of its own.
BENCHMARK(BM_BuildSnippet)->Arg(1)->Arg(5)->Arg(9);

void BM_WriteSameBytesWithStdio(benchmark::State& state)
{
    const std::string path = scratchPath();
    // Joined before the loop, so only opening, writing and closing are timed.
    const std::string text = buildSnippet(BannerCatalogue::at(1), inputs) + std::string(lineEnd);
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_WriteSameBytesWithStdio);

void BM_GenerateSnippets(benchmark::State& state)
{
    const std::string path = scratchPath();
    FakeView view(state.range(0) != 0);
    for (auto _ : state)
        generateSnippets(view, path);
    deleteResultFile(path);
}
// 0 selects only the kind at position 1; 1 selects every kind.
BENCHMARK(BM_GenerateSnippets)->ArgName("allKinds")->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
