#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace korvane {

// Where the outer top-left corner of a window goes for the whole window, frame and title bar
// included, to be centred on the desktop (the whole virtual desktop of all screens), in whole
// pixels and never above or left of the desktop's origin.
QPoint centredFrameOrigin(const QRect& desktop, const QSize& client, const QMargins& frame);

} // namespace korvane
