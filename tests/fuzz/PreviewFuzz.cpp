// The preview's way from the file's text to what the pane lays out: the HTML5 parse, the allow-list
// and the layout at the pane's width. Nothing of it may crash, and no input may take long
// (libFuzzer's -timeout sees to that); what it shows stays within the limits on every input.
#include "FuzzSupport.h"

#include "preview/PreviewDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextObjectInterface>
#include <QTextTable>
#include <QUrl>

#include <algorithm>

using namespace korvane;
using fuzz::require;

namespace {

// The pane's images, sized as it sizes them, each with a natural size of its own, up to far beyond
// what decoding allows: none while on its way, the missing sign's, or what arrived.
class PaneImages : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override
    {
        const QString name = format.toImageFormat().name();
        const std::size_t hash = qHash(name);
        const QSizeF natural(double(hash % 9000), double(hash / 9000 % 9'000'000));
        const QSizeF size = imageObjectSize(format.toImageFormat(), natural);
        require(size.width() <= PreviewLimits::maxImageSide && size.height() <= PreviewLimits::maxImageSide,
                "an image is laid out within the largest side", {});
        return size;
    }
    void drawObject(QPainter*, const QRectF&, QTextDocument*, int, const QTextFormat&) override {}
};

int tableDepth(QTextFrame* frame)
{
    int deepest = 0;
    for (QTextFrame* child : frame->childFrames())
        deepest = std::max(deepest, tableDepth(child));
    return deepest + (qobject_cast<QTextTable*>(frame) ? 1 : 0);
}

int cellCount(QTextFrame* frame)
{
    int cells = 0;
    if (const auto* table = qobject_cast<QTextTable*>(frame))
        cells += table->rows() * table->columns();
    for (QTextFrame* child : frame->childFrames())
        cells += cellCount(child);
    return cells;
}

// An http or https address, or "#": a link relative to the page, which opens nothing here.
bool isWebLink(const QString& href)
{
    const QString scheme = QUrl(href).scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || href == QLatin1String("#");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Text layout needs the fonts of a GUI application; no screen is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "korvane_fuzz_preview";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto bytes = fuzz::bytesOf(data, size);
    const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));

    // As the pane shows it, at the pane's width.
    QTextDocument document;
    document.setBaseUrl(QUrl::fromLocalFile(QStringLiteral("/run/korvane/result.html")));
    PaneImages images;
    document.documentLayout()->registerHandler(QTextFormat::ImageObject, &images);
    const PreviewContent content = showPreviewText(document, text);
    document.setTextWidth(562);
    document.documentLayout()->documentSize();

    require(content.characters <= PreviewLimits::maxCharacters, "characters within the limit", bytes);
    require(content.images <= PreviewLimits::maxImageObjects, "images within the limit", bytes);
    require(tableDepth(document.rootFrame()) <= PreviewLimits::maxTableDepth, "tables within the depth", bytes);
    const int cells = cellCount(document.rootFrame());
    require(cells <= PreviewLimits::maxCells && cells == content.cells, "cells within the limit", bytes);
    // Every block is a paragraph or line made within the limit, a table's cell or the block after a
    // table, or the note.
    require(document.blockCount() <= PreviewLimits::maxBlocks + 2 + 2 * cells, "blocks within the limit", bytes);
    require(document.characterCount()
                <= PreviewLimits::maxCharacters + content.images + 2 * PreviewLimits::maxBlocks + 4 * cells + 200,
            "characters of the document within the limit", bytes);

    int objects = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            require(!format.hasProperty(QTextFormat::FontPointSize) && !format.hasProperty(QTextFormat::FontPixelSize)
                        && !format.hasProperty(QTextFormat::FontFamilies)
                        && !format.hasProperty(QTextFormat::BackgroundBrush),
                    "no style of the file's own", bytes);
            require(!format.isAnchor() || isWebLink(format.anchorHref()),
                    "links go to http and https alone, or nowhere", bytes);
            if (format.isImageFormat()) {
                // Images side by side with the same format make one fragment.
                objects += it.fragment().length();
                const QTextImageFormat image = format.toImageFormat();
                require(image.width() <= PreviewLimits::maxImageSide && image.height() <= PreviewLimits::maxImageSide,
                        "image sizes as given within the largest side", bytes);
            }
        }
    }
    require(objects == content.images, "every image counted", bytes);
    if (content.cut)
        require(document.lastBlock().text() == previewCutNote(), "a cut document ends with the note", bytes);
    return 0;
}

#include "PreviewFuzz.moc"
