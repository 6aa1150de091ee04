/*
 * Answers three radio-button metrics and the click area itself and leaves other queries to the
 * underlying style.
 */
#include "SelectorStyle.h"

#include <QStyleOption>

namespace korvane {

int SelectorStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return 13;
    case PM_RadioButtonLabelSpacing:
        return 4;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QRect SelectorStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    // Without an option there is no rectangle to return, so a null one goes to the base style.
    if (element == SE_RadioButtonClickRect && option)
        return option->rect;
    return QProxyStyle::subElementRect(element, option, widget);
}

} // namespace korvane
