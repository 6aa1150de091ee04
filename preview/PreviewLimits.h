#pragma once

#include <QtGlobal>

namespace korvane {

// What the preview shows of a file at the most. A banner line is a link around an image, about 300
// characters; these bounds are far above that, and keep building and laying out the largest document
// they allow to a fraction of a second, whatever the file says.
struct PreviewLimits {
    // Bytes of the file that are parsed; a line with a long typed address fits many times over.
    static constexpr qsizetype maxInputBytes = 1 << 20;
    // Tags parsed: the parser's work for each one grows with how deeply the elements before it are
    // nested, so the whole parse grows with the square of their number.
    static constexpr int maxTags = 4'096;
    // Characters of text shown.
    static constexpr qsizetype maxCharacters = 32'768;
    // Paragraphs and line breaks.
    static constexpr int maxBlocks = 1'000;
    // Image objects in the document, shown or not; only the first ImageLimits::maxFetched of them
    // are fetched.
    static constexpr int maxImageObjects = 64;
    // Tables inside tables; a deeper one shows as its text.
    static constexpr int maxTableDepth = 2;
    // Cells of all tables together, rows and columns of one, and cells one cell may span.
    static constexpr int maxCells = 1'024;
    static constexpr int maxRows = 256;
    static constexpr int maxColumns = 32;
    static constexpr int maxSpan = 16;
    // Width or height of an image, in CSS pixels, as given or as decoded.
    static constexpr int maxImageSide = 4'096;
};

// What the preview fetches and decodes of a document's images at the most.
struct ImageLimits {
    // Images fetched for one document, in its order.
    static constexpr int maxFetched = 16;
    // Bytes of one image's body, as decoded.
    static constexpr qint64 maxBytes = qint64{4} * 1024 * 1024;
    // Bytes of one response head, interim responses included; a banner's head is well under a kilobyte.
    static constexpr qint64 maxHeadBytes = qint64{64} * 1024;
    static constexpr int maxRedirects = 5;
    // From an image's first request to its last frame decoded.
    static constexpr int deadlineMs = 30000;
    // Pixels of one frame as decoded: 64 MiB at 32 bits a pixel; a banner has about 50,000.
    static constexpr qint64 maxPixels = qint64{4096} * 4096;
    // Frames of one image, and of all a document's images together: a banner animates with a few
    // dozen, and each frame costs what it holds and frameOverhead more.
    static constexpr int maxImageFrames = 1024;
    static constexpr int maxDocumentFrames = 4096;
    static constexpr qint64 frameOverhead = 256;
    // What all a document's frames may cost in memory: the largest image's pixels at 32 bits, and
    // what the most frames cost beyond their pixels.
    static constexpr qint64 maxDocumentBytes = maxPixels * 4 + maxDocumentFrames * frameOverhead;
    // Scans (SOS markers) of a JPEG: libjpeg's own progressive script has 10 for a colour image,
    // and each scan costs a pass over all of the image's coefficients.
    static constexpr int maxJpegScans = 32;
};

} // namespace korvane
