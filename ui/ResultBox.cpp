#include "ResultBox.h"

#include "banner/ResultText.h"
#include "preview/BlockBreaks.h"

#include <QMimeData>
#include <QString>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <vector>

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

// The line a block shows, as it was given: the box shows each break inside it as a line
// separator, one position, and a CR LF pair as one of them, at the positions noted.
class BlockSource : public QTextBlockUserData {
public:
    BlockSource(QString line, std::vector<int> pairs)
        : line(std::move(line))
        , pairs(std::move(pairs))
    {
    }

    // The position in the line of a position in the block.
    qsizetype linePosition(int blockPosition) const
    {
        return blockPosition + (std::lower_bound(pairs.begin(), pairs.end(), blockPosition) - pairs.begin());
    }

    const QString line;
    const std::vector<int> pairs;
};

// The characters at which a document begins a new block when plain text is inserted.
bool isBlockBreak(QChar ch)
{
    return ch == u'\n' || ch == u'\r' || isDocumentBlockBreak(ch.unicode());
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

    // One block for the line, however many breaks it holds: a block costs some 550 bytes of the
    // document's and its layout's, a line separator some 90, a screen line of the one layout (half
    // a million line feeds took 277 MiB and 0.66 s as blocks, 43 MiB and 0.15 s so).
    QString shown = line;
    std::vector<int> pairs;
    if (std::any_of(line.begin(), line.end(), isBlockBreak)) {
        shown.clear();
        shown.reserve(line.size());
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (!isBlockBreak(line[i])) {
                shown += line[i];
                continue;
            }
            if (line[i] == u'\r' && i + 1 < line.size() && line[i + 1] == u'\n') {
                pairs.push_back(int(shown.size()));
                ++i;
            }
            shown += QChar::LineSeparator;
        }
    }
    appendPlainText(shown);
    QTextBlock block = document()->lastBlock();
    block.setUserData(new BlockSource(line, std::move(pairs)));
    // Once laid out, a block drops its shaping and rebuilds it, for the whole block, at each
    // paint and cursor move: 30 ms and more each time for a million characters. Kept, it takes
    // no more memory than the paint that rebuilds it.
    block.layout()->setCacheEnabled(true);
}

QString ResultBox::sourceText(int start, int end) const
{
    QString text;
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        const int from = std::max(start, block.position()) - block.position();
        const int to = std::min(end, block.position() + block.length() - 1) - block.position();
        if (const auto* source = static_cast<const BlockSource*>(block.userData())) {
            const qsizetype lineFrom = source->linePosition(from);
            text += QStringView(source->line).mid(lineFrom, source->linePosition(to) - lineFrom);
        } else {
            text += QStringView(block.text()).mid(from, to - from);
        }
        if (block.position() + block.length() - 1 < end)
            text += QLatin1String(lineEnd.data(), qsizetype(lineEnd.size()));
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
