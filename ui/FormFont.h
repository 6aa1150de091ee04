#pragma once

class QWidget;

namespace korvane {

// On Windows, gives the form and the controls with fonts of their own the face the form is
// described in, MS Sans Serif, as Windows provides it; elsewhere the form keeps the metric-compatible
// stand-in its description names. Sizes, weights and everything else of each font stay.
void useDescribedFace(QWidget* form);

} // namespace korvane
