#pragma once

// The baseline window's stand-in for the preview: the form's uic header includes this file in place
// of the real pane, so the baseline is the same form with a plain widget where the browser is.
#include <QWidget>

namespace korvane {

class PreviewPane : public QWidget {
public:
    using QWidget::QWidget;
};

} // namespace korvane
