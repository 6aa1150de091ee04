#pragma once

#include <QString>
#include <QStringList>

class QLineEdit;

// The ways a user puts text into a field, driven as the user does: the text on the clipboard (or
// in the selection, for a middle click) or in a drag, then the keys, the click or the drop.
//   ctrl-v, shift-insert: the paste keys, in the field
//   middle-click:         the middle button at the field's centre (X11 and others with a selection)
//   menu:                 the field's context menu, then its Paste
//   drop:                 a drag of the text dropped at the field's centre
//   typed:                the text typed key by key
// The keys and the menu paste in place of the selection; a middle click and a drop put the text
// where they fall.
namespace fieldRoutes {

const QStringList all = {QStringLiteral("ctrl-v"), QStringLiteral("shift-insert"), QStringLiteral("middle-click"),
                         QStringLiteral("menu"),   QStringLiteral("drop"),         QStringLiteral("typed")};

// Whether this platform has the route (a middle click needs a selection to paste from).
bool available(const QString& route);

// Sets the clipboard or selection the route reads; "drop" and "typed" read none.
void offer(const QString& route, const QString& text);

// Puts the offered text into the field by the route; false when the route could not be taken.
bool enter(QLineEdit* field, const QString& route, const QString& text);

} // namespace fieldRoutes
