#pragma once

#include "PreviewLimits.h"

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTextFormat>

class QTextDocument;
class QTextImageFormat;

namespace korvane {

// What a document built by showPreviewText holds, for the pane's checks and its tests.
struct PreviewContent {
    qsizetype characters = 0;
    int blocks = 0;
    int images = 0;
    int cells = 0;
    int tableDepth = 0;
    // Something was left out to stay within the limits; the document ends with a note saying so.
    bool cut = false;
    // The sources of images that are not shown (the hidden attribute on them or around them) but
    // that a browser asks for all the same, read as it reads them; within PreviewLimits::maxImageObjects with those
    // shown.
    QStringList unshownImages;
};

// Replaces the document's content with what the file's text shows through the preview's allow-list.
// The text is parsed as a browser parses HTML; of what the parse gives, the document holds links to
// http and https addresses, images, text, line breaks, paragraphs, simple emphasis (bold, italic,
// underline, struck out) and tables at most PreviewLimits::maxTableDepth deep. Everything else shows as its text,
// or not at all where a browser shows nothing of it (scripts, styles, the head). No style attribute
// or style sheet is read, and every size is clamped where it is read.
PreviewContent showPreviewText(QTextDocument& document, const QString& text);

// What the character formats of a link in such a document carry besides its anchor.
namespace PreviewLinkProperty {
// The target as a browser reads it (the URL Standard's serialization); only on links to http and
// https addresses, whose anchors are the same address as Qt reads it.
constexpr int address = QTextFormat::UserProperty + 1;
// What the pane's tooltip says of the link: its target, or, for one relative to the page it will
// stand on, where that takes a visitor. A relative link opens nothing in the pane: the result file is
// a local file, no page of the site.
constexpr int hint = QTextFormat::UserProperty + 2;
} // namespace PreviewLinkProperty

// The note that ends a document from which something was left out.
QString previewCutNote();

// The size the preview gives an image object, in CSS pixels, as a browser does: the width and height
// given, the one not given in proportion to the natural size; neither side above maxImageSide, the
// proportions kept.
QSizeF imageObjectSize(const QTextImageFormat& format, const QSizeF& natural);

} // namespace korvane
