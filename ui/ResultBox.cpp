#include "ResultBox.h"

#include <QPlainTextEdit>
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

} // namespace

void clearResultBox(QPlainTextEdit* box)
{
    box->clear();
    box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void appendResultBoxLine(QPlainTextEdit* box, const QString& line)
{
    // Wrapping at words, Qt lays each screen line out up to the next break opportunity and, where
    // that does not fit, lays it out again anywhere: inside a run without one, every screen line
    // costs the rest of the run, and a run of a million characters took minutes. Such a run breaks
    // anywhere in either mode; only the lines around it break elsewhere. Set before the append,
    // which lays the line out.
    if (longestUnbreakableRun(line) > wrapAtWordsLimit)
        box->setWordWrapMode(QTextOption::WrapAnywhere);
    const int firstBlock = box->document()->isEmpty() ? 0 : box->blockCount();
    box->appendPlainText(line);
    // Once laid out, a block drops its shaping and rebuilds it, for the whole block, at each paint
    // and cursor move: 30 ms and more each time for a million characters. Kept, it takes no more
    // memory than the paint that rebuilds it.
    for (QTextBlock block = box->document()->findBlockByNumber(firstBlock); block.isValid(); block = block.next())
        block.layout()->setCacheEnabled(true);
}

} // namespace korvane
