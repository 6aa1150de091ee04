#pragma once

class QPlainTextEdit;
class QString;

namespace korvane {

// The result box shows the generated lines as they are, wrapped on screen only.

// Empties the box; the lines after it wrap at word boundaries, and a word too long for a line
// wherever it must break.
void clearResultBox(QPlainTextEdit* box);

// Adds a line below those shown. A line with a run of more than wrapAtWordsLimit characters
// without a break opportunity makes the box wrap all its lines anywhere until it is cleared.
void appendResultBoxLine(QPlainTextEdit* box, const QString& line);

// A run this long fills some 35 lines of the box; up to here wrapping at words costs little.
inline constexpr int wrapAtWordsLimit = 1000;

} // namespace korvane
