/*
 * Checks the text forms a banner can be copied in (image address, BBCode, Markdown) against
 * literals, against the HTML line and by parsing them back. One set of plain inputs and its
 * written-out results serve both the test of single forms and the test of joined copy text.
 * Awkward inputs have no written-out results: their forms are parsed, percent-decoded and compared
 * with what went in. The encoding all of this rests on has a table of its own, so a failure there
 * helps to explain failures in the forms.
 */
#include "banner/BannerCatalogue.h"
#include "banner/BannerForms.h"
#include "banner/Snippet.h"
#include "tests/banner/FormParsers.h"

#include <gtest/gtest.h>

#include <string>

using namespace korvane;
using namespace korvane::test;

namespace {

// Site address, host and port hold only characters that encodeAddress leaves alone, so the
// expected strings below show them exactly as typed here.
const SnippetInputs realistic{"index.html", "10.0.0.5", "27015"};

// One row of expected results for the inputs above. Rows are initialised by member order and
// unpacked by structured bindings in the same order, so reordering the members silently swaps
// expectations.
struct FormsCase {
    // Counts from 1 and is what BannerCatalogue::at takes. The rows stay in position order without
    // gaps, because the CopyText test finds position 4 at index 3.
    int position;
    std::string image;
    std::string bbcode;
    std::string markdown;
};

// Written out whole, not rebuilt from the catalogue, so a changed byte in a form shows here.
const FormsCase realisticForms[] = {
    {1, "http://cache.gametracker.com/server_info/10.0.0.5:27015/b_560_95_1.png",
     "[url=index.html][img]http://cache.gametracker.com/server_info/10.0.0.5:27015/b_560_95_1.png[/img][/url]",
     "[![GameTracker.com - 560x95](http://cache.gametracker.com/server_info/10.0.0.5:27015/b_560_95_1.png)](index.html)"},
    {2, "http://cache.gametracker.com/server_info/10.0.0.5:27015/b_350_20_692108_381007_FFFFFF_000000.png",
     "[url=index.html][img]http://cache.gametracker.com/server_info/10.0.0.5:27015/b_350_20_692108_381007_FFFFFF_000000.png[/img][/url]",
     "[![GameTracker.com - 350x20](http://cache.gametracker.com/server_info/10.0.0.5:27015/b_350_20_692108_381007_FFFFFF_000000.png)](index.html)"},
    {3, "http://cache.gametracker.com/server_info/10.0.0.5:27015/b_160_400_1_ffffff_c5c5c5_ffffff_000000_1_0_0.png",
     "[url=index.html][img]http://cache.gametracker.com/server_info/10.0.0.5:27015/b_160_400_1_ffffff_c5c5c5_ffffff_000000_1_0_0.png[/img][/url]",
     "[![GameTracker.com - 160x300](http://cache.gametracker.com/server_info/10.0.0.5:27015/b_160_400_1_ffffff_c5c5c5_ffffff_000000_1_0_0.png)](index.html)"},
    {4, "http://madfrager.ru/monitoring/10.0.0.5/27015.jpg",
     "[url=index.html][img]http://madfrager.ru/monitoring/10.0.0.5/27015.jpg[/img][/url]",
     "[![MadFrager.ru - 576x128](http://madfrager.ru/monitoring/10.0.0.5/27015.jpg)](index.html)"},
    {5, "http://madfrager.ru/monitoring3/10.0.0.5/27015.jpg",
     "[url=index.html][img]http://madfrager.ru/monitoring3/10.0.0.5/27015.jpg[/img][/url]",
     "[![MadFrager.ru - 350x19](http://madfrager.ru/monitoring3/10.0.0.5/27015.jpg)](index.html)"},
    {6, "http://madfrager.ru/monitoring5/10.0.0.5/27015.jpg",
     "[url=index.html][img]http://madfrager.ru/monitoring5/10.0.0.5/27015.jpg[/img][/url]",
     "[![MadFrager.ru - 160x300](http://madfrager.ru/monitoring5/10.0.0.5/27015.jpg)](index.html)"},
    {7, "http://madfrager.ru/monitoring6/10.0.0.5/27015.jpg",
     "[url=index.html][img]http://madfrager.ru/monitoring6/10.0.0.5/27015.jpg[/img][/url]",
     "[![MadFrager.ru - 350x40](http://madfrager.ru/monitoring6/10.0.0.5/27015.jpg)](index.html)"},
    {8, "http://cs-master.ru/blog/10.0.0.5:27015:black:cs16.gif",
     "[url=index.html][img]http://cs-master.ru/blog/10.0.0.5:27015:black:cs16.gif[/img][/url]",
     "[![CS-Master.ru - 161x121](http://cs-master.ru/blog/10.0.0.5:27015:black:cs16.gif)](index.html)"},
    {9, "http://cs-master.ru/userbar/10.0.0.5:27015:cs16.gif",
     "[url=index.html][img]http://cs-master.ru/userbar/10.0.0.5:27015:cs16.gif[/img][/url]",
     "[![CS-Master.ru - 350x57](http://cs-master.ru/userbar/10.0.0.5:27015:cs16.gif)](index.html)"},
};

} // namespace

TEST(BannerForms, realisticInputGivesTheNineFormsWrittenOut)
{
    // Walks the written-out rows, not the catalogue: a banner added to the catalogue is compared
    // with literals only once it has a row here.
    for (const auto& [position, image, bbcode, markdown] : realisticForms) {
        SCOPED_TRACE(position);
        const BannerKind& kind = BannerCatalogue::at(position);
        EXPECT_EQ(imageAddress(kind, realistic), image);
        // Ties the address to the HTML snippet as well, so the two cannot drift apart.
        EXPECT_EQ(imageAddress(kind, realistic), srcOf(buildSnippet(kind, realistic)));
        EXPECT_EQ(addressForm(kind, realistic), image);
        EXPECT_EQ(bbcodeForm(kind, realistic), bbcode);
        EXPECT_EQ(markdownForm(kind, realistic), markdown);
    }
}

TEST(BannerForms, imageAddressIsTheSrcOfTheHtmlLineForAnyInput)
{
    // Empty fields, bracket and space characters, and non-ASCII text. The comparison is made
    // without decodeAddress, since imageAddress gives the address before any percent-encoding.
    const SnippetInputs inputs[] = {
        {},
        {"a]b", "1.2.3.4)", "27 015"},
        {"Введите адрес сайта", "Введите IP", "Введите порт"},
    };
    for (const auto& input : inputs) {
        for (const BannerKind& kind : BannerCatalogue::all()) {
            SCOPED_TRACE(kind.position);
            EXPECT_EQ(imageAddress(kind, input), srcOf(buildSnippet(kind, input)));
        }
    }
}

TEST(BannerForms, awkwardInputsStayOneTagOrLinkWithTheWholeAddressInside)
{
    // None of these inputs holds a "%". encodeAddress keeps an escape that is already there, so a
    // typed "a%20b" would decode to "a b" and the round trip below could not match.
    const SnippetInputs inputs[] = {
        {"http://x.ru/a]b)c", "10.0.0.5]", "270)15"}, {R"(my site "best" [1] (new) <b>)", "1.2.3.4 ", " 27015\""},
        {"x.ru/?q=a b&c='d'\\e", "[::1]", "(1)"},     {"\t\r\n\x7f|^`{}", "10.0.0.5", "27015"},
        {"сайт.рф/страница", "ИП", "порт"},           {"", "", ""},
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.siteAddress);
        for (const BannerKind& kind : BannerCatalogue::all()) {
            SCOPED_TRACE(kind.position);
            const std::string image = imageAddress(kind, input);

            // The parse result is dereferenced right after, hence ASSERT: a form that doesn't
            // parse ends the whole test, and the traces name the input and position it stopped at.
            const auto bbcode = parseBbcode(bbcodeForm(kind, input));
            ASSERT_TRUE(bbcode) << bbcodeForm(kind, input);
            EXPECT_EQ(decodeAddress(bbcode->site), input.siteAddress);
            EXPECT_EQ(decodeAddress(bbcode->image), image);

            // A raw ")" would end a Markdown target early: port "270)15" has to appear as
            // "270%2915" for the parser to return the whole address.
            const auto markdown = parseMarkdown(markdownForm(kind, input));
            ASSERT_TRUE(markdown) << markdownForm(kind, input);
            EXPECT_EQ(markdown->caption, bannerCaption(kind));
            EXPECT_EQ(decodeAddress(markdown->site), input.siteAddress);
            EXPECT_EQ(decodeAddress(markdown->image), image);

            // The bare address has no markup around it to parse, so it is decoded directly.
            EXPECT_EQ(decodeAddress(addressForm(kind, input)), image);
        }
    }
}

TEST(EncodeAddress, encodesOnlyWhatCouldEndATagOrLink)
{
    struct Case {
        // A view carries its own length, which lets a case hold a NUL byte.
        std::string_view address;
        std::string_view encoded;
    };
    // The control-character case gives its length, 6, because a view made from the pointer alone
    // would stop at the leading NUL and be empty. Encoding goes byte by byte: "ü" is two bytes in
    // UTF-8 and becomes "%C3%BC". New escapes use upper-case digits, while an existing "%c3" keeps
    // its case.
    const Case cases[] = {
        {"http://x.ru/p?a=1&b=2#top", "http://x.ru/p?a=1&b=2#top"},
        {"-._~:/?#@!$&*+,;=", "-._~:/?#@!$&*+,;="},
        {"a b", "a%20b"},
        {"[]()<>", "%5B%5D%28%29%3C%3E"},
        {"\"'\\", "%22%27%5C"},
        {"^`{|}", "%5E%60%7B%7C%7D"},
        {std::string_view("\x00\t\n\r\x1f\x7f", 6), "%00%09%0A%0D%1F%7F"},
        {"ü", "%C3%BC"},
        // An escape already there is kept; a "%" that begins none is itself encoded.
        {"a%20b%c3%BC", "a%20b%c3%BC"},
        {"100%", "100%25"},
        {"%2", "%252"},
        {"%zz%", "%25zz%25"},
        {"", ""},
    };
    for (const auto& [address, encoded] : cases) {
        SCOPED_TRACE(address);
        EXPECT_EQ(encodeAddress(address), encoded);
    }
}

TEST(CopyText, oneFormPerLineInTheOrderGivenWithNoNewlineAfterTheLast)
{
    // Positions 1 and 4 are rows 0 and 3 of the table, so each expected text is those two rows
    // with a single newline between them.
    GeneratedBanners banners{realistic, {1, 4}};
    EXPECT_EQ(copyText(CopyForm::BBCode, banners), realisticForms[0].bbcode + "\n" + realisticForms[3].bbcode);
    EXPECT_EQ(copyText(CopyForm::Markdown, banners), realisticForms[0].markdown + "\n" + realisticForms[3].markdown);
    EXPECT_EQ(copyText(CopyForm::ImageAddress, banners), realisticForms[0].image + "\n" + realisticForms[3].image);

    // With a single position there is nothing to separate, so the text equals the form itself.
    banners.positions = {9};
    EXPECT_EQ(copyText(CopyForm::ImageAddress, banners), realisticForms[8].image);

    // No positions give an empty text in each of the three forms, not a lone newline.
    banners.positions.clear();
    for (CopyForm form : {CopyForm::BBCode, CopyForm::Markdown, CopyForm::ImageAddress})
        EXPECT_EQ(copyText(form, banners), "");
}
