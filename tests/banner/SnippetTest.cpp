/*
 * Pins the exact HTML that buildSnippet makes from a catalogue row and three user texts, and the
 * captions and row data behind it. The tests look up rows by position, counted from 1, and compare
 * the results with tables written out by hand; plain arrays beside them are indexed with position
 * - 1. A row that is added, moved or edited in the catalogue therefore needs the same change in
 * the line, length and caption tables here. The free text cases use position 1 alone.
 */
#include "banner/BannerCatalogue.h"
#include "banner/Snippet.h"

#include <gtest/gtest.h>

#include <string>

using namespace korvane;

namespace {

// One expected line for one catalogue row; the realistic and the empty input tables both use it,
// so their loops can unpack it in the same way.
struct KindCase {
    // Counted from 1, as BannerCatalogue::at expects it.
    int position;
    // The complete line, with no line break at its end.
    std::string expected;
};

// Written out whole, not rebuilt from the catalogue, so a changed byte in a table shows here.
// clang-format off
const KindCase realisticLines[] = {
    {1, R"html(<a href="index.html" target="_blank"><img src="http://cache.gametracker.com/server_info/10.0.0.5:27015/b_560_95_1.png" border="0" width="560" height="95" alt=""/></a>)html"},
    {2, R"html(<a href="index.html" target="_blank"><img src="http://cache.gametracker.com/server_info/10.0.0.5:27015/b_350_20_692108_381007_FFFFFF_000000.png" border="0" width="350" height="20"  alt=""/></a>)html"},
    {3, R"html(<a href="index.html" target="_blank"><img src="http://cache.gametracker.com/server_info/10.0.0.5:27015/b_160_400_1_ffffff_c5c5c5_ffffff_000000_1_0_0.png" border="0" width="160" height="300"  alt="" /></a>)html"},
    {4, R"html(<a href="index.html" target="_blank"><img src="http://madfrager.ru/monitoring/10.0.0.5/27015.jpg" border="0" width="576" height="128"  alt="" /></a>)html"},
    {5, R"html(<a href="index.html" target="_blank"><img src="http://madfrager.ru/monitoring3/10.0.0.5/27015.jpg" border="0" width="350" height="19"  alt="" /></a>)html"},
    {6, R"html(<a href="index.html" target="_blank"><img src="http://madfrager.ru/monitoring5/10.0.0.5/27015.jpg" border="0" width="160" height="300"  alt="" /></a>)html"},
    {7, R"html(<a href="index.html" target="_blank"><img src="http://madfrager.ru/monitoring6/10.0.0.5/27015.jpg" border="0" width="350" height="40"  alt="" /></a>)html"},
    {8, R"html(<a href="index.html" target="_blank"><img src="http://cs-master.ru/blog/10.0.0.5:27015:black:cs16.gif" border="0" width="161" height="121"  alt="" /></a>)html"},
    {9, R"html(<a href="index.html" target="_blank"><img src="http://cs-master.ru/userbar/10.0.0.5:27015:cs16.gif" border="0" width="350" height="57"  alt="" /></a>)html"},
};
// clang-format on

// clang-format off
const KindCase emptyInputLines[] = {
    {1, R"html(<a href="" target="_blank"><img src="http://cache.gametracker.com/server_info/:/b_560_95_1.png" border="0" width="560" height="95" alt=""/></a>)html"},
    {2, R"html(<a href="" target="_blank"><img src="http://cache.gametracker.com/server_info/:/b_350_20_692108_381007_FFFFFF_000000.png" border="0" width="350" height="20"  alt=""/></a>)html"},
    {3, R"html(<a href="" target="_blank"><img src="http://cache.gametracker.com/server_info/:/b_160_400_1_ffffff_c5c5c5_ffffff_000000_1_0_0.png" border="0" width="160" height="300"  alt="" /></a>)html"},
    {4, R"html(<a href="" target="_blank"><img src="http://madfrager.ru/monitoring//.jpg" border="0" width="576" height="128"  alt="" /></a>)html"},
    {5, R"html(<a href="" target="_blank"><img src="http://madfrager.ru/monitoring3//.jpg" border="0" width="350" height="19"  alt="" /></a>)html"},
    {6, R"html(<a href="" target="_blank"><img src="http://madfrager.ru/monitoring5//.jpg" border="0" width="160" height="300"  alt="" /></a>)html"},
    {7, R"html(<a href="" target="_blank"><img src="http://madfrager.ru/monitoring6//.jpg" border="0" width="350" height="40"  alt="" /></a>)html"},
    {8, R"html(<a href="" target="_blank"><img src="http://cs-master.ru/blog/::black:cs16.gif" border="0" width="161" height="121"  alt="" /></a>)html"},
    {9, R"html(<a href="" target="_blank"><img src="http://cs-master.ru/userbar/::cs16.gif" border="0" width="350" height="57"  alt="" /></a>)html"},
};
// clang-format on

} // namespace

TEST(BuildSnippet, realisticInputGivesTheNineDocumentedLines)
{
    // The order matters: the first text goes into the link, the second and third into the image
    // address as IP and port. Together they add 10 + 8 + 5 = 23 bytes, so position 1 grows from
    // 143 bytes with empty inputs to 166.
    const SnippetInputs inputs{"index.html", "10.0.0.5", "27015"};
    for (const auto& [position, expected] : realisticLines) {
        SCOPED_TRACE(position);
        EXPECT_EQ(buildSnippet(BannerCatalogue::at(position), inputs), expected);
    }
}

TEST(BuildSnippet, emptyInputsGiveTheBareSkeletonOfEachKind)
{
    // Each length is the text before the tail plus the tail. For position 1 that is 79 bytes,
    // counting the colon that stays between the empty IP and port, plus a tail of 64, which gives
    // 143.
    const std::size_t lengths[] = {143, 170, 181, 125, 125, 126, 125, 130, 126};
    const SnippetInputs empty{};
    for (const auto& [position, expected] : emptyInputLines) {
        SCOPED_TRACE(position);
        const std::string line = buildSnippet(BannerCatalogue::at(position), empty);
        EXPECT_EQ(line, expected);
        // A second check that does not depend on the long literals: an edit made alike in the
        // catalogue and in the expected line still fails here if it changes the length.
        EXPECT_EQ(line.size(), lengths[position - 1]);
    }
}

TEST(BuildSnippet, userTextsGoInUnchanged)
{
    struct Case {
        const char* what;
        SnippetInputs inputs;
        std::string expected;
    };
    // The second case begins and ends its address with a blank and has quotes inside it, which is
    // why it is a raw string. Both blanks must appear inside the href quotes of the expected line.
    const Case cases[] = {
        {"the Cyrillic prompt texts, as their UTF-8 bytes",
         {"Введите адрес сайта", "Введите IP", "Введите порт"},
         R"html(<a href="Введите адрес сайта" target="_blank"><img src="http://cache.gametracker.com/server_info/Введите IP:Введите порт/b_560_95_1.png" border="0" width="560" height="95" alt=""/></a>)html"},
        {"markup characters and blanks in the site address, not escaped",
         {R"( http://x.ru/?a=1&b="2" <b> )", "1.2.3.4", "27015"},
         R"html(<a href=" http://x.ru/?a=1&b="2" <b> " target="_blank"><img src="http://cache.gametracker.com/server_info/1.2.3.4:27015/b_560_95_1.png" border="0" width="560" height="95" alt=""/></a>)html"},
        {"letters and blanks in IP and port, no scheme added to the link",
         {"my-site.ru", " ip here ", "port"},
         R"html(<a href="my-site.ru" target="_blank"><img src="http://cache.gametracker.com/server_info/ ip here :port/b_560_95_1.png" border="0" width="560" height="95" alt=""/></a>)html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases use the row at position 1, so the expected lines differ only where the inputs
        // go in.
        EXPECT_EQ(buildSnippet(BannerCatalogue::at(1), c.inputs), c.expected);
    }
}

TEST(BannerCaption, eachSelectorIsLabelledBySiteAndSize)
{
    // In position order. The third caption says 160x300, as the width and height attributes do,
    // although the image name in that row contains 160_400.
    const char* captions[] = {
        "GameTracker.com - 560x95", "GameTracker.com - 350x20", "GameTracker.com - 160x300",
        "MadFrager.ru - 576x128",   "MadFrager.ru - 350x19",    "MadFrager.ru - 160x300",
        "MadFrager.ru - 350x40",    "CS-Master.ru - 161x121",   "CS-Master.ru - 350x57",
    };
    // The index runs up to size - 1, so this array must have an entry for each catalogue row.
    for (int position = 1; position <= BannerCatalogue::size; ++position)
        EXPECT_EQ(bannerCaption(BannerCatalogue::at(position)), captions[position - 1]) << position;
}

TEST(BannerCatalogue, rowsAreInPositionOrderAndSizesMatchTheirTails)
{
    // A tail is all that follows the port, from the slash or colon up to the closing </a>. For
    // position 1 it starts at /b_560_95_1.png and has 64 bytes.
    const std::size_t tailLengths[] = {64, 91, 102, 56, 55, 56, 55, 67, 60};
    // The position the next row must have; it also picks the tail length and labels a failure.
    int expected = 1;
    for (const BannerKind& kind : BannerCatalogue::all()) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(kind.position, expected);
        // Compares addresses, not values: at must return a reference to the very row that all goes
        // through, not to a copy.
        EXPECT_EQ(&BannerCatalogue::at(expected), &kind);
        EXPECT_EQ(kind.snippetTail.size(), tailLengths[expected - 1]);
        // The size in the caption is the tail's width and height attributes.
        const std::string sizeText(kind.sizeText);
        // Splits at the x: 560x95 gives width 560 and height 95.
        const std::string width = sizeText.substr(0, sizeText.find('x'));
        const std::string height = sizeText.substr(sizeText.find('x') + 1);
        // The attributes must stand side by side in this order with one blank between them, so a
        // tail that swaps them fails even if both numbers are right.
        EXPECT_NE(kind.snippetTail.find("width=\"" + width + "\" height=\"" + height + "\""), std::string_view::npos);
        ++expected;
    }
    // The count starts at 1 and rises once for each row, so 10 means that exactly nine rows were
    // seen. Without this check, an empty or shortened catalogue would pass the loop.
    EXPECT_EQ(expected, 10);
}
