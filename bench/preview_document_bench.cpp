// The preview's document under Google Benchmark: the file's text parsed and built through the
// allow-list with QTextCursor, then laid out at the pane's width, for a banner line and for the worst
// hostile texts found. Beside it, the other way the pane could take: the same content handed to Qt's
// own HTML import (the document written out as HTML by Qt, then read back), then laid out.
#include "preview/PreviewDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

using namespace korvane;

namespace {

const QString bannerLine = QStringLiteral(
    "<a href=\"http://site.example/\" target=\"_blank\"><img src=\"http://cache.gametracker.com/server_info/"
    "10.0.0.5:27015/b_560_95_1.png\" border=\"0\" width=\"560\" height=\"95\" alt=\"\"/></a>\r\n");

QString input(int which)
{
    switch (which) {
    case 0:
        return bannerLine;
    case 1:
        return QStringLiteral("<div>").repeated(100'000);
    case 2:
        return QStringLiteral("<table><tr><td>").repeated(5'000);
    case 3:
        return "<table>" + QStringLiteral("<tr><td colspan=20480>x").repeated(128);
    case 4:
        return "<pre>" + QStringLiteral("a\n").repeated(500'000);
    case 5:
        return "<span style=\"font-size:4000px\">" + QStringLiteral("word ").repeated(3'000);
    case 6:
        return "<p>" + QString(200'000, u'w');
    default:
        return "<img src=\"http://a.example/\" width=1 height=8388600>" + bannerLine;
    }
}

const char* names[] = {"banner line",
                       "100,000 nested divs",
                       "5,000 nested tables",
                       "128 rows of colspan 20480",
                       "500,000 lines in a pre",
                       "3,000 words at 4000px",
                       "a 200,000-letter word",
                       "an image 8,388,600 high"};

void layOut(QTextDocument& document)
{
    document.setTextWidth(562);
    benchmark::DoNotOptimize(document.documentLayout()->documentSize());
}

void BM_AllowList(benchmark::State& state)
{
    const QString text = input(int(state.range(0)));
    state.SetLabel(names[state.range(0)]);
    for (auto _ : state) {
        QTextDocument document;
        showPreviewText(document, text);
        layOut(document);
    }
}

void BM_QtImportOfTheSameContent(benchmark::State& state)
{
    QTextDocument built;
    showPreviewText(built, input(int(state.range(0))));
    const QString html = built.toHtml();
    state.SetLabel(names[state.range(0)]);
    for (auto _ : state) {
        QTextDocument document;
        document.setHtml(html);
        layOut(document);
    }
}

BENCHMARK(BM_AllowList)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtImportOfTheSameContent)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Text layout needs the fonts of a GUI application; no screen is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
