#pragma once

#include <QPlainTextEdit>

class QString;

namespace korvane {

// The result box: the generated lines as they are, wrapped on screen only. What it puts on the
// clipboard (and in the selection and a drag) is the selected text as the result file holds it,
// as plain text alone: a rich flavour would reach programs that prefer one as escaped HTML or as
// Markdown broken into several lines.
class ResultBox final : public QPlainTextEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultBox)

public:
    explicit ResultBox(QWidget* parent = nullptr);

    // Empties the box; the lines after it wrap at word boundaries, and a word too long for a line
    // wherever it must break.
    void clearLines();

    // Adds a line below those shown, as one block: a break inside it (CR, LF, CR LF, a paragraph
    // separator) starts a new screen line. A line with a run of more than wrapAtWordsLimit
    // characters without a break opportunity makes the box wrap all its lines anywhere until it is
    // cleared.
    void appendLine(const QString& line);

    // A run this long fills some 35 lines of the box; up to here wrapping at words costs little.
    static constexpr int wrapAtWordsLimit = 1000;

protected:
    QMimeData* createMimeDataFromSelection() const override;

private:
    // The text from document position start to end as the result file holds it: each line ends in
    // CR LF there, and what the box shows as a break inside a line is the character it stands for.
    QString sourceText(int start, int end) const;
};

} // namespace korvane
