// The preview's way from the file's text to the pane's document: the check of what reaches Qt's
// HTML import, the import and the layout after it. Nothing of it may crash or take long on any
// text (libFuzzer's -timeout sees to the second); what the check lets through nests no deeper
// than it says, and what it holds back shows as plain text under its note.
#include "FuzzSupport.h"

#include "preview/PreviewMarkup.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QImage>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextObjectInterface>
#include <QTextTable>

#include <algorithm>
#include <memory>

using namespace korvane;
using fuzz::require;

namespace {

// The pane's document: it reads no resource of its own.
class PaneDocument : public QTextDocument {
public:
    QVariant loadResource(int type, const QUrl&) override
    {
        if (type == QTextDocument::ImageResource) {
            QImage nothing(1, 1, QImage::Format_ARGB32);
            nothing.fill(Qt::transparent);
            return nothing;
        }
        return QString();
    }
};

// The pane's images, sized as it sizes them, each with a natural size of its own: none while on
// its way, the missing sign's, or what arrived.
class PaneImages : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override
    {
        const QString name = format.toImageFormat().name();
        const std::size_t hash = qHash(name);
        const QSizeF natural = name.isEmpty() ? QSizeF(16, 16) : QSizeF(double(hash % 700), double(hash / 700 % 700));
        return imageObjectSize(format.toImageFormat(), natural);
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

bool holdsObjects(const QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                return true;
        }
    }
    return !document.rootFrame()->childFrames().isEmpty();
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
    const MarkupCheck check = checkMarkup(text);

    // As the pane shows it, at the pane's width.
    PaneDocument document;
    PaneImages images;
    document.documentLayout()->registerHandler(QTextFormat::ImageObject, &images);
    if (check.exceeded == MarkupCheck::Bound::None) {
        document.setHtml(check.html);
    } else {
        document.setPlainText(plainPreviewText(text));
        addPreviewNote(document, markupNote(check.exceeded));
    }
    document.setTextWidth(562);
    document.documentLayout()->documentSize();

    if (check.exceeded == MarkupCheck::Bound::None) {
        require(check.depth <= MarkupBounds::maxDepth && check.tableDepth <= MarkupBounds::maxTableDepth,
                "a text within the bounds nests within them", bytes);
        require(tableDepth(document.rootFrame()) <= check.tableDepth,
                "the import nests tables no deeper than the check counted", bytes);
        // Nothing is taken into a title, the one hidden element whose text Qt keeps.
        require(document.metaInformation(QTextDocument::DocumentTitle).isEmpty(), "no element hides text", bytes);
        const MarkupCheck again = checkMarkup(check.html);
        require(again.exceeded == MarkupCheck::Bound::None && again.html == check.html,
                "what the check lets through passes it unchanged", bytes);
    } else {
        require(!holdsObjects(document), "a text beyond the bounds shows as plain text", bytes);
        require(document.begin().text() == markupNote(check.exceeded), "the note comes first", bytes);
    }
    return 0;
}

#include "PreviewFuzz.moc"
