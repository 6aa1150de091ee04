#pragma once

#include <QProxyStyle>

namespace korvane {

// The desktop's classic radio-button metrics (a 13-pixel indicator, 4 pixels to the caption), so
// the longest banner caption fits the selectors' designed width of 161 pixels; and, as there, a
// click anywhere on the control selects it, not only one on its circle or caption.
class SelectorStyle final : public QProxyStyle {
    Q_DISABLE_COPY_MOVE(SelectorStyle)
public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
};

} // namespace korvane
