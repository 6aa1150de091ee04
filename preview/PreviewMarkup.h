#pragma once

#include <QSizeF>
#include <QString>

class QTextDocument;
class QTextImageFormat;

namespace korvane {

// What of a file's text the preview hands to Qt's HTML import. The text may hold anything a user
// pasted, and the import has costs that grow faster than the text: tables nested in tables are
// laid out twice over at every level (16 levels take seconds, thousands end the program when the
// stack runs out), deep nesting and many elements cost time with the square of their number. A
// generated line is one element around another, about 300 characters; these bounds are far above
// that and keep the worst import and layout of a text within the bounds to about what the same
// amount of plain text costs.
struct MarkupBounds {
    // Characters of the whole text. A line with a megabyte of typed address still shows as HTML.
    static constexpr qsizetype maxSize = 1 << 20;
    // Possible tags: every '<' counts.
    static constexpr int maxTags = 1024;
    // Elements inside one another, as Qt's import nests them.
    static constexpr int maxDepth = 64;
    // Tables inside one another, as Qt's import nests them.
    static constexpr int maxTableDepth = 2;
};

struct MarkupCheck {
    // Unclear: a tag's name holds a character reference (&...;), which Qt reads as the character
    // it stands for; no banner needs one, and this check does not read them.
    enum class Bound { None, Size, Tags, Depth, Tables, Unclear };

    // The first bound the text goes beyond, if any.
    Bound exceeded = Bound::None;
    // Within the bounds: what to import. The text as it is, but for elements that Qt's import
    // would take as hiding all that follows them (a <link>, an unclosed <script>, <style>, <title>
    // or <head>), which are closed where they start, close tags of elements that take no content,
    // which Qt may take as closing another, and Qt's clipboard markers, which would cut the text.
    QString html;
    // The deepest nesting of elements and of tables in the import, as far as the check went.
    int depth = 0;
    int tableDepth = 0;
};

// Checks the text against the bounds, following the rules by which Qt 6's HTML import reads tags
// and nests elements; where they leave a doubt, it counts the deeper nesting.
MarkupCheck checkMarkup(const QString& text);

// The one line said above a text shown as plain text, or an empty string within the bounds.
QString markupNote(MarkupCheck::Bound exceeded);

// What the preview shows of a text beyond the bounds: its plain text, as much as the size bound
// allows.
QString plainPreviewText(const QString& text);

// Puts the note as the first line of a document that holds a plain text.
void addPreviewNote(QTextDocument& document, const QString& note);

// The size the preview gives an image object, in CSS pixels, as a browser does: the width and
// height given, the one not given in proportion to the natural size.
QSizeF imageObjectSize(const QTextImageFormat& format, const QSizeF& natural);

} // namespace korvane
