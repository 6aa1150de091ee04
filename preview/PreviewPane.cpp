#include "PreviewPane.h"
#include "PreviewDocument.h"
#include "PreviewImages.h"
#include "WebAddress.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

namespace korvane {

PreviewPane::PreviewPane(QWidget* parent)
    : QTextBrowser(parent)
    , m_opener([](const QUrl& url) { QDesktopServices::openUrl(url); })
    , m_images(new PreviewImages(this))
{
    // Links are followed by the desktop's browser alone; the pane itself stays on the result file.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    // As the empty browser looks: its white page, without a frame of its own.
    setFrameShape(QFrame::NoFrame);
    // The margin browsers give a page, and their wrapping: at word boundaries only, a longer word
    // runs on. (Wrapping anywhere as a fallback costs time that grows with the square of a word's
    // length: a pasted megabyte would hold the window for minutes.)
    document()->setDocumentMargin(8);
    setWordWrapMode(QTextOption::WordWrap);
    document()->documentLayout()->registerHandler(QTextFormat::ImageObject, m_images);
    connect(m_images, &PreviewImages::changed, this, [this](bool sizeChanged) {
        if (sizeChanged)
            document()->markContentsDirty(0, document()->characterCount());
        viewport()->update();
    });
    connect(this, &QTextBrowser::anchorClicked, this, &PreviewPane::openExternally);
}

PreviewPane::~PreviewPane() = default;

void PreviewPane::showPreview(const QString& path)
{
    navigate(path);
    refresh();
}

void PreviewPane::navigate(const QString& path)
{
    m_url = QUrl::fromLocalFile(path);
    refresh();
}

void PreviewPane::refresh()
{
    // A navigate and the refresh right after it make one load, as in a browser.
    if (m_url.isEmpty() || m_loadQueued)
        return;
    m_loadQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_loadQueued = false;
        load();
    });
}

void PreviewPane::load()
{
    QFile file(m_url.toLocalFile());
    // The file declares no character set: its user texts are in the system's 8-bit encoding. What
    // is parsed is bounded; reading a byte more tells that the file goes on.
    const bool readable = file.open(QIODevice::ReadOnly);
    const QByteArray bytes = readable ? file.read(PreviewLimits::maxInputBytes + 1) : QByteArray();
    document()->setBaseUrl(m_url);
    m_content = {};
    if (!readable) {
        setPlainText(
            tr("Не удаётся показать %1: %2").arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
    } else {
        m_content = showPreviewText(*document(), QString::fromLocal8Bit(bytes));
    }
    // Each file is shown from its top, as a browser shows a page it navigates to.
    setTextCursor(QTextCursor(document()));
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    m_images->load(*document(), m_content.unshownImages);
    emit shown();
}

void PreviewPane::setExternalOpener(ExternalOpener opener)
{
    m_opener = std::move(opener);
}

void PreviewPane::openExternally(const QUrl& url) const
{
    if (isHttpScheme(url.scheme()))
        m_opener(url);
}

QVariant PreviewPane::loadResource(int type, const QUrl&)
{
    if (type == QTextDocument::ImageResource) {
        QImage nothing(1, 1, QImage::Format_ARGB32);
        nothing.fill(Qt::transparent);
        return nothing;
    }
    return QString(QLatin1String(""));
}

QString PreviewPane::linkHintAt(const QPoint& viewportPosition) const
{
    const QPointF inDocument = viewportPosition + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    return document()->documentLayout()->formatAt(inDocument).property(PreviewLinkProperty::hint).toString();
}

bool PreviewPane::showHint(QEvent* event, bool onViewport)
{
    // Over a link, where it goes, as a browser's status line tells it; elsewhere the pane's own hint.
    // A title in the file's text is not shown: Qt would render it as rich text, with images of its
    // own choosing. The link's text is shown as plain text for the same reason.
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString link = onViewport ? linkHintAt(help->pos()) : QString();
    const QString hint = link.isEmpty() ? toolTip() : Qt::convertFromPlainText(link, Qt::WhiteSpaceNormal);
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), hint, this);
    return true;
}

bool PreviewPane::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip)
        return showHint(event, false);
    return QTextBrowser::event(event);
}

bool PreviewPane::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip)
        return showHint(event, true);
    return QTextBrowser::viewportEvent(event);
}

} // namespace korvane
