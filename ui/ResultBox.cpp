#include "ResultBox.h"

#include <QMimeData>
#include <QString>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace korvane {
namespace {

// The longest stretch between two places where the line may break, in UTF-16 units.
qsizetype longestUnbreakableRun(const QString& line)
{
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, line);
    qsizetype longest = 0;
    qsizetype previous = 0;
    while (breaks.toNextBoundary() != -1) {
        longest = std::max(longest, breaks.position() - previous);
        previous = breaks.position();
    }
    return longest;
}

// What the end of a block stands for in the file: the line's CR LF, or the character (or CR LF
// pair) inside the line at which the document began a new block.
class BlockEnd : public QTextBlockUserData {
public:
    explicit BlockEnd(QString text)
        : text(std::move(text))
    {
    }
    const QString text;
};

const QString lineEnd = QStringLiteral("\r\n");

// The characters at which a document begins a new block when plain text is inserted.
bool isBlockBreak(QChar ch)
{
    return ch == u'\n' || ch == u'\r' || ch == QChar::ParagraphSeparator || ch == QChar(0xFDD0) || ch == QChar(0xFDD1);
}

} // namespace

ResultBox::ResultBox(QWidget* parent)
    : QPlainTextEdit(parent)
{
}

void ResultBox::clearLines()
{
    clear();
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void ResultBox::appendLine(const QString& line)
{
    // Wrapping at words, Qt lays each screen line out up to the next break opportunity and, where
    // that does not fit, lays it out again anywhere: inside a run without one, every screen line
    // costs the rest of the run, and a run of a million characters took minutes. Such a run breaks
    // anywhere in either mode; only the lines around it break elsewhere. Set before the append,
    // which lays the line out.
    if (longestUnbreakableRun(line) > wrapAtWordsLimit)
        setWordWrapMode(QTextOption::WrapAnywhere);
    const int firstBlock = document()->isEmpty() ? 0 : blockCount();
    appendPlainText(line);

    // Each new block holds the next piece of the line as it is; note what ends it in the file.
    qsizetype at = 0;
    for (QTextBlock block = document()->findBlockByNumber(firstBlock); block.isValid(); block = block.next()) {
        at += block.length() - 1;
        qsizetype breakLength = 0;
        if (block.next().isValid() && at < line.size() && isBlockBreak(line[at]))
            breakLength = line.mid(at, 2) == lineEnd ? 2 : 1;
        block.setUserData(new BlockEnd(breakLength > 0 ? line.mid(at, breakLength) : lineEnd));
        at += breakLength;
        // Once laid out, a block drops its shaping and rebuilds it, for the whole block, at each
        // paint and cursor move: 30 ms and more each time for a million characters. Kept, it takes
        // no more memory than the paint that rebuilds it.
        block.layout()->setCacheEnabled(true);
    }
}

QString ResultBox::sourceText(int start, int end) const
{
    QString text;
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        const int from = std::max(start, block.position()) - block.position();
        const int to = std::min(end, block.position() + block.length() - 1) - block.position();
        text += QStringView(block.text()).mid(from, to - from);
        if (block.position() + block.length() - 1 < end) {
            const auto* blockEnd = static_cast<const BlockEnd*>(block.userData());
            text += blockEnd ? blockEnd->text : lineEnd;
        }
    }
    return text;
}

QMimeData* ResultBox::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(sourceText(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

} // namespace korvane
