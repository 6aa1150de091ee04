/*
 * Centres a window by halving the desktop space left over around its framed size.
 */
#include "WindowPlacement.h"

#include <algorithm>

namespace korvane {

QPoint centredFrameOrigin(const QRect& desktop, const QSize& client, const QMargins& frame)
{
    const QSize outer = client.grownBy(frame);
    // An outer width of 1000 on an 800 desktop gives -100, raised to 0.
    return {desktop.left() + std::max(0, (desktop.width() - outer.width()) / 2),
            desktop.top() + std::max(0, (desktop.height() - outer.height()) / 2)};
}

} // namespace korvane
