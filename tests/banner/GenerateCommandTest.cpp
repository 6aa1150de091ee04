#include "TestFiles.h"

#include "banner/BannerCatalogue.h"
#include "banner/GenerateCommand.h"
#include "banner/ResultFile.h"
#include "banner/ResultText.h"
#include "banner/Snippet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace korvane;
using korvane::testing::readBytes;
namespace fs = std::filesystem;

namespace {

// A window stand-in that records every call in order, and what the file held at the preview.
class FakeView : public GenerateView {
public:
    std::string site = "index.html", ip = "10.0.0.5", port = "27015";
    std::set<int> selected = {1};
    ResultText shown{{"stale line from an earlier command"}};
    mutable std::vector<std::string> calls;
    std::string fileAtPreview;
    bool previewFails = false;

    std::string siteAddressText() const override { return record("site", site); }
    std::string serverIpText() const override { return record("ip", ip); }
    std::string serverPortText() const override { return record("port", port); }
    bool isKindSelected(int position) const override
    {
        calls.push_back("selected? " + std::to_string(position));
        return selected.count(position) > 0;
    }
    void clearResult() override
    {
        calls.push_back("clear");
        shown.lines.clear();
    }
    void appendResultLine(const std::string& line, const BannerKind&, const SnippetInputs&) override
    {
        calls.push_back("append");
        shown.lines.push_back(line);
    }
    void showPreview(const std::string& path) override
    {
        calls.push_back("preview " + path);
        fileAtPreview = readBytes(path);
        if (previewFails)
            throw std::runtime_error("The preview is not available");
    }

private:
    std::string record(const std::string& call, std::string value) const
    {
        calls.push_back(call);
        return value;
    }
};

class GenerateCommandTest : public ::testing::Test {
protected:
    korvane::testing::TempFolder folder{"korvane-generate"};
    std::string path = resultFilePathIn(folder.path().string());
};

const SnippetInputs realistic{"index.html", "10.0.0.5", "27015"};

std::string lineOf(int position)
{
    return buildSnippet(BannerCatalogue::at(position), realistic);
}

} // namespace

TEST_F(GenerateCommandTest, readsThenShowsThenWritesThenPreviewsTheClosedFile)
{
    FakeView view;
    view.selected = {3};
    generateSnippets(view, path);

    const std::vector<std::string> expected = {
        "site",        "ip",          "port",        "clear",       "selected? 1",
        "selected? 2", "selected? 3", "append",      "selected? 4", "selected? 5",
        "selected? 6", "selected? 7", "selected? 8", "selected? 9", "preview " + path,
    };
    EXPECT_EQ(view.calls, expected);
    EXPECT_EQ(view.shown.lines, std::vector<std::string>{lineOf(3)});
    EXPECT_EQ(view.fileAtPreview, lineOf(3) + "\r\n");
    EXPECT_EQ(readBytes(path), lineOf(3) + "\r\n");
}

TEST_F(GenerateCommandTest, oneLinePerSelectedKindInCatalogueOrder)
{
    struct Case {
        std::set<int> selected;
        std::vector<int> lines;
    };
    const Case cases[] = {
        {{}, {}},
        {{1}, {1}},
        {{9, 4, 1}, {1, 4, 9}},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const auto& c : cases) {
        FakeView view;
        view.selected = c.selected;
        generateSnippets(view, path);

        ResultText expected;
        for (int position : c.lines)
            expected.lines.push_back(lineOf(position));
        SCOPED_TRACE(c.lines.size());
        EXPECT_EQ(view.shown.lines, expected.lines);
        EXPECT_EQ(readBytes(path), expected.textForm());
        EXPECT_TRUE(fs::exists(path)); // also with nothing selected: an empty file
        EXPECT_EQ(view.calls.back(), "preview " + path);
    }
}

TEST_F(GenerateCommandTest, aFailedWriteKeepsTheNewLineShownAndAsksForNoPreview)
{
    fs::create_directory(path); // nothing can be created at the path
    FakeView view;
    try {
        generateSnippets(view, path);
        FAIL() << "no failure reported";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + path);
    }
    EXPECT_EQ(view.shown.lines, std::vector<std::string>{lineOf(1)});
    EXPECT_EQ(view.calls.back(), "selected? 9"); // no preview asked for

    // The next command starts afresh.
    fs::remove(path);
    generateSnippets(view, path);
    EXPECT_EQ(view.calls.back(), "preview " + path);
}

TEST_F(GenerateCommandTest, aFailingPreviewLeavesTheResultAndFileComplete)
{
    FakeView view;
    view.previewFails = true;
    EXPECT_THROW(generateSnippets(view, path), std::runtime_error);
    EXPECT_EQ(view.shown.lines, std::vector<std::string>{lineOf(1)});
    EXPECT_EQ(readBytes(path), lineOf(1) + "\r\n");
}

TEST_F(GenerateCommandTest, aSecondShorterCommandLeavesNoTailOfTheFirst)
{
    FakeView view;
    view.site = std::string(300, 's');
    generateSnippets(view, path);
    view.site = "a.ru";
    generateSnippets(view, path);
    const std::string line = buildSnippet(BannerCatalogue::at(1), {"a.ru", "10.0.0.5", "27015"});
    EXPECT_EQ(view.shown.lines, std::vector<std::string>{line});
    EXPECT_EQ(readBytes(path), line + "\r\n");
}
