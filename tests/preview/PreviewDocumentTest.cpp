// What the preview's document holds of a file's text: what a browser shows of it, through the
// allow-list, every size clamped.
#include "preview/PreviewDocument.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

using namespace korvane;

namespace {

// What inspect found in a document, flattened so that a test can compare it in one step. Links,
// addresses and hints are listed once each, in the order they are met; images are not made unique.
struct Shown {
    QStringList images;
    QStringList links;
    // The links' targets as a browser reads them, and what their tooltips say.
    QStringList addresses;
    QStringList hints;
    QString text;
    int tables = 0;
    bool bold = false;
    bool italic = false;
    bool styled = false;
};

// Walks every fragment of the document, in its frames and tables too.
Shown inspect(const QTextDocument& document)
{
    Shown shown;
    // Going from block to block also passes through the cells of tables, so no separate walk over
    // the frames is needed for the text. The bar between blocks is left out while the text is
    // still empty: empty blocks at the start leave no trace, while each later one adds a bar.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!shown.text.isEmpty())
            shown.text += u'|';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            // An image stands in the text as a single placeholder character. Its name is taken
            // instead, so the placeholder does not turn up in the text compared.
            if (format.isImageFormat())
                shown.images << format.toImageFormat().name();
            else
                shown.text += it.fragment().text();
            // A link around an image and some text covers several fragments with the same target,
            // and is counted once.
            if (format.isAnchor() && !shown.links.contains(format.anchorHref()))
                shown.links << format.anchorHref();
            // Kept apart from the anchor's own href: a link that leads nowhere has "#" there, a
            // hint and no address.
            const QString address = format.property(PreviewLinkProperty::address).toString();
            if (!address.isEmpty() && !shown.addresses.contains(address))
                shown.addresses << address;
            const QString hint = format.property(PreviewLinkProperty::hint).toString();
            if (!hint.isEmpty() && !shown.hints.contains(hint))
                shown.hints << hint;
            shown.bold |= format.fontWeight() == QFont::Bold;
            shown.italic |= format.fontItalic();
            // Nothing of the file's own styles: no font, size or colour but a link's.
            shown.styled |= format.hasProperty(QTextFormat::FontPointSize)
                            || format.hasProperty(QTextFormat::FontPixelSize)
                            || format.hasProperty(QTextFormat::FontFamilies)
                            || format.hasProperty(QTextFormat::BackgroundBrush)
                            || (format.hasProperty(QTextFormat::ForegroundBrush) && !format.isAnchor());
        }
    }
    // A lambda cannot call itself by name, so it is handed to itself as the first argument, and
    // the return type is spelled out for the recursion. A nested table is a child frame of the
    // table around it, so both are counted.
    const auto count = [&](auto self, QTextFrame* frame) -> void {
        for (QTextFrame* child : frame->childFrames()) {
            shown.tables += qobject_cast<QTextTable*>(child) ? 1 : 0;
            self(self, child);
        }
    };
    count(count, document.rootFrame());
    return shown;
}

// One line as a monitoring site hands it out: a link around an image, with a size and an empty
// alt, ended by CR LF. The line end must not add anything to the document.
const QString banner = QStringLiteral(
    "<a href=\"http://site.example/\" target=\"_blank\"><img src=\"http://cache.gametracker.com/server_info/"
    "10.0.0.5:27015/b_560_95_1.png\" border=\"0\" width=\"560\" height=\"95\" alt=\"\"/></a>\r\n");

} // namespace

// Feeds HTML to showPreviewText and looks at the result from two sides: the PreviewContent it
// returns, with its counts and the images left unshown, and the QTextDocument it filled, read back
// through inspect. Image sizes need a second step, imageObjectSize, which brings in the image's
// natural size.
class PreviewDocumentTest : public QObject {
    Q_OBJECT

private slots:
    void aBannerLineIsALinkAroundItsImage()
    {
        QTextDocument document;
        const PreviewContent content = showPreviewText(document, banner);
        const Shown shown = inspect(document);
        QCOMPARE(shown.images,
                 QStringList{QStringLiteral("http://cache.gametracker.com/server_info/10.0.0.5:27015/b_560_95_1.png")});
        QCOMPARE(shown.links, QStringList{QStringLiteral("http://site.example/")});
        // The first fragment of the first block has to be the image itself, with the link in its
        // own format. Text in front of it, even a blank, would make this read the wrong fragment.
        const QTextImageFormat image = document.begin().begin().fragment().charFormat().toImageFormat();
        QCOMPARE(image.anchorHref(), QStringLiteral("http://site.example/"));
        QCOMPARE(QSizeF(image.width(), image.height()), QSizeF(560, 95));
        QCOMPARE(content.images, 1);
        QVERIFY(!content.cut);
        QVERIFY(!shown.styled);
    }

    void whatTheAllowListKeeps_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<int>("tables");

        const QStringList none;
        QTest::newRow("text, whitespace collapsed") << "  a \n\t b  "
                                                    << "a b" << none << 0;
        QTest::newRow("character references") << "&lt;b&gt; &amp; &#1071;"
                                              << "<b> & Я" << none << 0;
        QTest::newRow("paragraphs and breaks") << "<p>a</p><p>b<br>c</p><div>d</div>"
                                               << "a|b|c|d" << none << 0;
        // Outside pre the two blanks would become one and the line break a blank. Here the blanks
        // stay, and the line break starts a new block.
        QTest::newRow("whitespace kept in pre") << "<pre>a  b\nc</pre>"
                                                << "a  b|c" << none << 0;
        QTest::newRow("http and https links")
            << "<a href=\"http://a.example/\">a</a><a href=\" https://b.example/x \">b</a>"
            << "ab" << QStringList{"http://a.example/", "https://b.example/x"} << 0;
        // Browsers drop a line break inside an address, so the one within "java\nscript:" still
        // makes a script link. The address with the open bracket cannot be parsed, and the last
        // element has no href at all. In each case the text stays and the link goes.
        QTest::newRow("other links are text")
            << "<a href=\"javascript:alert(1)\">a</a><a href=\"file:///etc/passwd\">b</a>"
               "<a href=\"mailto:x@example.org\">c</a><a href=\"java\nscript:alert(1)\">d</a>"
               "<a href=\"http://[::1\">e</a><a>f</a>"
            << "abcdef" << none << 0;
        QTest::newRow("scripts, styles and the head show nothing")
            << "<head><title>t</title><style>p{}</style></head><script>s()</script><noscript>n</noscript>"
               "<template>t</template><iframe>f</iframe>shown"
            << "shown" << none << 0;
        // The input's value is an attribute and not text, so it does not show. The form starts a
        // block of its own and what follows it another, hence the two bars.
        QTest::newRow("other elements show their text")
            << "<marquee>m</marquee><form><input value=v><button>b</button></form><svg><text>s</text></svg>"
            << "m|b|s" << none << 0;
        QTest::newRow("an unclosed comment hides what follows, as in a browser") << "a<!-- b"
                                                                                 << "a" << none << 0;
        // HTML moves text that stands in a table but in no cell to the place before the table. The
        // bar at the end is the empty block that a text document keeps behind a table.
        QTest::newRow("text misplaced in a table goes before it") << "<table>x<tr><td>y</td></tr></table>"
                                                                  << "x|y|" << none << 1;
        // Two bars at the end: one for the block behind the inner table, still within the outer
        // cell, and one for the block behind the outer table.
        QTest::newRow("two tables deep") << "<table><tr><td>a<table><tr><td>b</td></tr></table></td></tr></table>"
                                         << "a|b||" << none << 2;
        // Where the tables are already two deep, the cells of a row are joined by a blank and each
        // row gets its own block: "a b", then "c". The count of tables stays at 2.
        QTest::newRow("a third table shows as text")
            << "<table><tr><td><table><tr><td><table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>"
               "</td></tr></table></td></tr></table>"
            << "a b|c||" << none << 2;
        // The text document uses these three characters itself, for objects, frame borders and
        // paragraph ends. Taken over as they are they could pass for its structure, so each
        // becomes the replacement character.
        QTest::newRow("structure characters are text")
            << QStringView(u"a\uFFFCb\uFDD0c\u2029d").toString() << QStringView(u"a\uFFFDb\uFFFDc\uFFFDd").toString()
            << none << 0;
    }

    void whatTheAllowListKeeps()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QFETCH(QStringList, links);
        QFETCH(int, tables);
        QTextDocument document;
        showPreviewText(document, html);
        const Shown shown = inspect(document);
        QCOMPARE(shown.text, text);
        QCOMPARE(shown.links, links);
        QCOMPARE(shown.tables, tables);
        QVERIFY(!shown.styled);
    }

    // Image sources and link targets as a browser reads them: by the URL Standard, relative to the
    // page where the page is a web page. Chromium agrees on each (BrowserOracleTest).
    void addressesAreReadAsABrowserReadsThem_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("read");
        const QString file = QStringLiteral("file:///run/korvane/result.html");
        const QString web = QStringLiteral("https://my-clan.example/forum/index.html");
        const QString ip = QStringLiteral("http://cache.gametracker.com/server_info/203.0.113.5");
        QTest::newRow("a trailing newline in the IP") << ip + "\n:27015/b.png" << file << ip + ":27015/b.png";
        QTest::newRow("CR LF in the IP") << ip + "\r\n:27015/b.png" << file << ip + ":27015/b.png";
        QTest::newRow("a tab in the IP") << ip + "\t:27015/b.png" << file << ip + ":27015/b.png";
        QTest::newRow("a backslash after the IP") << ip + "\\:27015/b.png" << file << ip + "/:27015/b.png";
        // Only control characters and plain blanks are cut from the ends of an address. The
        // no-break space is neither, so it stays and is written as its two UTF-8 bytes.
        QTest::newRow("a trailing no-break space is kept")
            << QStringView(u"http://my-clan.example/forum/\u00a0").toString() << file
            << "http://my-clan.example/forum/%C2%A0";
        // A scheme has to begin with a letter. With the no-break space in front there is no
        // scheme, and the whole text becomes a path below the page's folder.
        QTest::newRow("a leading no-break space makes it relative")
            << QStringView(u"\u00a0http://my-clan.example/").toString() << web
            << "https://my-clan.example/forum/%C2%A0http://my-clan.example/";
        QTest::newRow("spaces and form feeds at the ends go")
            << "\f http://my-clan.example/ \f" << file << "http://my-clan.example/";
        QTest::newRow("a tab inside the site")
            << "http://my-clan.example/fo\trum/" << file << "http://my-clan.example/forum/";
        // A percent sign without two hex digits behind it is not repaired to %25, and a valid one
        // is not decoded.
        QTest::newRow("percent signs as written")
            << "http://my-clan.example/100%/a%20b%zz" << file << "http://my-clan.example/100%/a%20b%zz";
        QTest::newRow("backslashes as slashes")
            << "https:\\\\my-clan.example\\forum\\" << file << "https://my-clan.example/forum/";
        QTest::newRow("a site without a scheme")
            << "my-clan.example/forum" << web << "https://my-clan.example/forum/my-clan.example/forum";
        QTest::newRow("a scheme-relative site")
            << "//my-clan.example/forum/" << web << "https://my-clan.example/forum/";
        QTest::newRow("an empty site is the page") << "" << web << web;
        // The page has the same scheme, https, so what follows the colon is read relative to it.
        // The local file of the next row has another scheme, and there x becomes the host.
        QTest::newRow("http: without slashes on an http page is relative")
            << "https:x/y" << web << "https://my-clan.example/forum/x/y";
        QTest::newRow("http: without slashes on the local file is not") << "https:x/y" << file << "https://x/y";
        // 0x7f is 127 and gives the first byte; the last number, 1, fills the three bytes that
        // remain.
        QTest::newRow("an IPv4 number form") << "http://0x7f.1/" << file << "http://127.0.0.1/";
        QTest::newRow("a Cyrillic host, path and query")
            << QStringView(u"http://\u043a\u043b\u0430\u043d.\u0440\u0444/\u0444?\u0444=1#\u0444").toString() << file
            << "http://xn--80atdj.xn--p1ai/%D1%84?%D1%84=1#%D1%84";
        // The single quote tells the parts apart: it is kept in the path and the fragment but
        // becomes %27 in the query. The double quote and the angle brackets are encoded in all
        // three.
        QTest::newRow("quotes and angle brackets") << "http://my-clan.example/\"<'>?\"<'>#\"<'>" << file
                                                   << "http://my-clan.example/%22%3C'%3E?%22%3C%27%3E#%22%3C'%3E";
        QTest::newRow("a host the Standard takes and Qt does not") << "http:/'/x" << file << "http://'/x";
        // The user info stays, the host goes to small letters, and 80 is dropped as the default of
        // http. In the path "." vanishes and ".." takes b with it, which leaves /a/c.
        QTest::newRow("user info, a default port, dot segments")
            << "http://u:p@My-Clan.Example:80/a/./b/../c" << file << "http://u:p@my-clan.example/a/c";
    }

    void addressesAreReadAsABrowserReadsThem()
    {
        QFETCH(QString, address);
        QFETCH(QString, page);
        QFETCH(QString, read);
        QTextDocument document;
        // Set before the text is shown, since relative addresses are resolved against it.
        document.setBaseUrl(QUrl(page));
        // The one argument fills both places, so link and image are read from the same text.
        // Escaping keeps quotes and angle brackets inside the attribute. The letter s gives the
        // link a fragment of its own, which the row with the empty address needs, as it has no
        // image.
        showPreviewText(document, QStringLiteral("<a href=\"%1\"><img src=\"%1\">s</a>").arg(address.toHtmlEscaped()));
        const Shown shown = inspect(document);
        // An empty source asks for nothing; an empty link is one to the page.
        QCOMPARE(shown.images, address.isEmpty() ? QStringList() : QStringList{read});
        QCOMPARE(shown.addresses, QStringList{read});
    }

    // Where the page is the local result file, a relative link is still a link, as it is on the
    // site; the tooltip tells where it goes, and nothing opens.
    void aRelativeLinkIsALinkWithItsTargetTold_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("hint");
        QTest::newRow("a site without a scheme") << "my-clan.example/forum"
                                                 << "«my-clan.example/forum»";
        QTest::newRow("the untouched prompt") << "Адрес вашего сайта"
                                              << "«Адрес вашего сайта»";
        QTest::newRow("scheme-relative") << "//my-clan.example/forum/"
                                         << "https://my-clan.example/forum/";
        QTest::newRow("empty") << ""
                               << "Пустая ссылка";
    }

    void aRelativeLinkIsALinkWithItsTargetTold()
    {
        QFETCH(QString, href);
        QFETCH(QString, hint);
        QTextDocument document;
        document.setBaseUrl(QUrl(QStringLiteral("file:///run/korvane/result.html")));
        showPreviewText(document, QStringLiteral("<a href=\"%1\">site</a>").arg(href));
        const Shown shown = inspect(document);
        // The "#" keeps the text a link for the document, while the empty list of addresses below
        // says that there is nothing to open.
        QCOMPARE(shown.links, QStringList{QStringLiteral("#")});
        QCOMPARE(shown.addresses, QStringList());
        QCOMPARE(shown.hints.size(), 1);
        // The hint may say more than the part given in the row, so it is searched and not
        // compared.
        QVERIFY2(shown.hints.first().contains(hint), qPrintable(shown.hints.first()));
    }

    // Not shown, content and all; its images are still asked for, as a browser asks for them.
    void hiddenIsNotShown_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("images");
        QTest::addColumn<QStringList>("unshown");
        const QStringList none;
        QTest::newRow("an image") << "a<img hidden src=\" http://i.example/b.png\">b"
                                  << "ab" << 0 << QStringList{"http://i.example/b.png"};
        // Hiding the link hides what is inside it: neither its text nor its address gets into the
        // document, but the image within it is still listed.
        QTest::newRow("a link and its image")
            << "a<a hidden href=\"http://s.example/\">l<img src=http://i.example/></a>b"
            << "ab" << 0 << QStringList{"http://i.example/"};
        // The attribute hides by being there, whatever its value, so "false" hides as well. No
        // base address is set in this test, and the source stays "x".
        QTest::newRow("any value") << "<img hidden=false src=x><span hidden=\"\">s</span>t"
                                   << "t" << 0 << QStringList{"x"};
        QTest::newRow("until found") << "<div hidden=until-found>d</div>t"
                                     << "t" << 0 << none;
        // Only the first image is asked for: the content of a template is not part of the page,
        // and an empty source asks for nothing.
        QTest::newRow("a block with its content")
            << "<div hidden><p><img src=http://i.example/1><template><img src=http://i.example/t></template></p>"
               "<a href=\"http://s.example/\">l</a><img src=''></div>t"
            << "t" << 0 << QStringList{"http://i.example/1"};
        // The name of the attribute has to match as a whole.
        QTest::newRow("not hidden") << "<img src=x hidden-not>t"
                                    << "t" << 1 << none;
    }

    void hiddenIsNotShown()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QFETCH(int, images);
        QFETCH(QStringList, unshown);
        QTextDocument document;
        const PreviewContent content = showPreviewText(document, html);
        const Shown shown = inspect(document);
        QCOMPARE(shown.text, text);
        QCOMPARE(content.images, images);
        QCOMPARE(shown.links.size(), 0);
        QCOMPARE(content.unshownImages, unshown);
    }

    // Shown and hidden images share one limit: with 10 shown, maxImageObjects - 10 places are left
    // for the hidden ones, however many follow. The ten shown have the same source and still count
    // as ten.
    void hiddenImagesStayWithinTheLimit()
    {
        QTextDocument document;
        const PreviewContent content = showPreviewText(
            document, QStringLiteral("<img src=a>").repeated(10) + QStringLiteral("<img hidden src=b>").repeated(100));
        QCOMPARE(content.images, 10);
        QCOMPARE(content.unshownImages.size(), PreviewLimits::maxImageObjects - 10);
    }

    // Bold and italic survive as emphasis, while the sizes, colours, font and background, given by
    // the font element or by a style, leave no property on any fragment. The bar before e shows
    // that the heading still starts a block of its own.
    void emphasisIsKeptAndStylesAreNot()
    {
        QTextDocument document;
        showPreviewText(document,
                        QStringLiteral("<b>a</b><em>b</em><font size=7 color=red face=x>c</font>"
                                       "<span style=\"font-size:4000px;color:red;background:url(http://x/)\">d</span>"
                                       "<h1 style=\"font-size:900px\">e</h1>"));
        const Shown shown = inspect(document);
        QCOMPARE(shown.text, QStringLiteral("abcd|e"));
        QVERIFY(shown.bold);
        QVERIFY(shown.italic);
        QVERIFY(!shown.styled);
    }

    void sizesAreClamped_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QSizeF>("natural");
        QTest::addColumn<QSizeF>("size");
        const QSizeF banner(560, 95);
        QTest::newRow("as given") << "width=560 height=95" << QSizeF(10, 10) << banner;
        QTest::newRow("natural") << "" << banner << banner;
        // The missing side follows from the natural size: 280 is half of 560, so the height is
        // half of 95, which is 47.5.
        QTest::newRow("width given, height in proportion") << "width=280" << banner << QSizeF(280, 47.5);
        // A percentage counts as not given, so both sides come from the image.
        QTest::newRow("percentages left to the image") << "width=50% height=\"10%\"" << banner << banner;
        // Blanks and a plus sign in front are skipped, and reading stops at the first character
        // that is not a digit: "12px" gives 12 and "+7.9" gives 7.
        QTest::newRow("leading digits, as browsers read them")
            << "width=\" 12px\" height=\"+7.9\"" << banner << QSizeF(12, 7);
        // With both sides given, each is clamped by itself: the height falls to 4096 and the width
        // stays 1, although the proportions change.
        QTest::newRow("1 pixel wide, 8,388,600 high") << "width=1 height=8388600" << banner << QSizeF(1, 4096);
        // Too many digits for an int must end at the upper limit, and not wrap around or count as
        // missing.
        QTest::newRow("larger than an int") << "width=99999999999999999999 height=1" << banner << QSizeF(4096, 1);
        // With no side given the proportions are kept: the height is brought down to 4096 and the
        // width is scaled by the same factor, to about 0.0005.
        QTest::newRow("a huge natural size") << "" << QSizeF(1, 8388600) << QSizeF(4096.0 / 8388600, 4096);
        // In proportion, a width of 4096 would ask for a height of 4096 x 8,388,600, some 34
        // thousand million. The height is clamped to 4096, and the width then follows it down to
        // about 0.0005.
        QTest::newRow("a width that makes the height huge")
            << "width=4096" << QSizeF(1, 8388600) << QSizeF(4096.0 / 8388600, 4096);
    }

    void sizesAreClamped()
    {
        QFETCH(QString, attributes);
        QFETCH(QSizeF, natural);
        QFETCH(QSizeF, size);
        QTextDocument document;
        showPreviewText(document, QStringLiteral("<img src=\"http://a.example/i.png\" %1>").arg(attributes));
        const QTextImageFormat image = document.begin().begin().fragment().charFormat().toImageFormat();
        // The document is filled without knowing the natural size, so the format carries just what
        // the attributes gave; here the two are put together. The comparison allows for rounding
        // in the divisions.
        const QSizeF shown = imageObjectSize(image, natural);
        QVERIFY2(qAbs(shown.width() - size.width()) < 0.01 && qAbs(shown.height() - size.height()) < 0.01,
                 qPrintable(QStringLiteral("%1 x %2").arg(shown.width()).arg(shown.height())));
    }

    void tablesStayWithinTheirLimits_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        // The span of 20,480 is cut to maxSpan, and that alone decides the number of columns: the
        // second row has just two cells.
        QTest::newRow("spans clamped") << "<table><tr><td colspan=20480>a</td></tr><tr><td>b<td>c</table>" << 2
                                       << PreviewLimits::maxSpan;
        // A rowspan of 0 reaches to the last row, so a fills the first column of all three rows,
        // and b, c and d stand below one another in the second.
        QTest::newRow("rowspan to the end") << "<table><tr><td rowspan=0>a<td>b<tr><td>c<tr><td>d</table>" << 3 << 2;
        // The cell a covers the first two columns of all three rows, and b stands in the third.
        // Below it c takes the third column of the last two rows, which pushes d into a fourth.
        QTest::newRow("spans within the limits")
            << "<table><tr><td rowspan=3 colspan=2>a<td>b<tr><td rowspan=2>c<tr><td>d</table>" << 3 << 4;
        // Wider than the limit once the spans are placed: text.
        QTest::newRow("a staircase of spans")
            << "<table><tr><td rowspan=65534 colspan=1000>a<td colspan=65534>b<tr><td rowspan=0 colspan=0>c"
               "<td rowspan=9999>d<tr><td colspan=2147483648>e<td rowspan=-1>f</table>"
            << 0 << 0;
        QTest::newRow("too many columns: text")
            << "<table><tr>" + QStringLiteral("<td>x").repeated(40) + "</table>" << 0 << 0;
        QTest::newRow("too many cells: text")
            << "<table>" + QStringLiteral("<tr><td colspan=20480>x").repeated(128) + "</table>" << 0 << 0;
    }

    void tablesStayWithinTheirLimits()
    {
        QFETCH(QString, html);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QTextDocument document;
        const PreviewContent content = showPreviewText(document, html);
        const QList<QTextFrame*> frames = document.rootFrame()->childFrames();
        // A table turned into text leaves the root without a child frame, and the rows expect that
        // as 0 x 0. Where there is one, the first is the table of the row.
        const auto* table = frames.isEmpty() ? nullptr : qobject_cast<QTextTable*>(frames.first());
        QCOMPARE(table ? table->rows() : 0, rows);
        QCOMPARE(table ? table->columns() : 0, columns);
        QVERIFY(content.cells <= PreviewLimits::maxCells);
        // Every cell's text is shown, in the table or as text.
        QVERIFY(document.toPlainText().count(QRegularExpression(QStringLiteral("[a-fx]")))
                == html.count(QRegularExpression(QStringLiteral(">[a-fx]"))));
    }

    // Each row goes past a limit by a wide margin, and the checks are the same for all: whichever
    // limit stops the text, the others have to hold as well. Some rows leave their elements open,
    // so the note has to come out right in the middle of them too.
    void theLimitsHold_data()
    {
        QTest::addColumn<QString>("html");
        QTest::newRow("characters") << QStringLiteral("word ").repeated(100'000);
        QTest::newRow("blocks") << QStringLiteral("<p>a</p>").repeated(5'000);
        QTest::newRow("line breaks") << "<pre>" + QStringLiteral("a\n").repeated(5'000);
        QTest::newRow("images") << QStringLiteral("<img src=a>").repeated(500);
        QTest::newRow("cells")
            << ("<table><tr><td><table>" + QStringLiteral("<tr><td>x").repeated(200) + "</table>").repeated(10);
        QTest::newRow("bytes") << "<b>" + QString(2 * PreviewLimits::maxInputBytes, u'x');
        QTest::newRow("tags") << QStringLiteral("<span>").repeated(100'000) + QStringLiteral("deep");
    }

    void theLimitsHold()
    {
        QFETCH(QString, html);
        QTextDocument document;
        const PreviewContent content = showPreviewText(document, html);
        QVERIFY(content.cut);
        // The note must be a block of its own at the very end, so that the reader sees that
        // something was left out.
        QCOMPARE(document.lastBlock().text(), previewCutNote());
        QVERIFY(content.characters <= PreviewLimits::maxCharacters);
        // The bound lies above maxBlocks because tables need blocks that the text did not ask for:
        // one in each cell and one behind each table. A table has at least one cell, so two for
        // each cell cover both, and the 2 leaves room for blocks such as the note.
        QVERIFY(document.blockCount() <= PreviewLimits::maxBlocks + 2 + 2 * content.cells);
        QVERIFY(content.images <= PreviewLimits::maxImageObjects);
        QVERIFY(content.cells <= PreviewLimits::maxCells);
    }

    void anyDepthIsParsed()
    {
        // Elements inside one another, as deep as the tags allow: parsed, shown and freed without
        // running out of stack.
        QTextDocument document;
        // The last entry holds two tags, so maxTags / 2 repeats of it come to maxTags, just within
        // the limit, and the text must not be cut. None of the elements is closed, so each lies
        // inside the one before it.
        for (const char* tag : {"<span>", "<div>", "<table><td>"}) {
            const PreviewContent content = showPreviewText(
                document, QString::fromLatin1(tag).repeated(PreviewLimits::maxTags / 2) + QStringLiteral("deep"));
            QVERIFY(document.toPlainText().contains(QStringLiteral("deep")));
            QVERIFY(!content.cut);
        }
    }
};

// Text documents need fonts, and those need Qt's GUI application, so the guiless main of the other
// two tests would not do here.
QTEST_MAIN(PreviewDocumentTest)
#include "PreviewDocumentTest.moc"
