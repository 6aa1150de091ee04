#pragma once

#include "PreviewBrowser.h"

#include <QString>

namespace korvane {

// The engine module's file: beside the program (a build tree) or in the program's own library
// folder under the install prefix, never anywhere that another user could write to.
// Throws, with a message that says what to do, when it is in neither place.
QString previewModulePath();

// Makes the preview's browser as a child of parent, loading the engine module first if it is not
// loaded yet. Throws when it cannot be loaded.
PreviewBrowser* makePreviewBrowser(QWidget* parent, const ExternalOpener& opener);

} // namespace korvane
