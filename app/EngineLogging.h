#pragma once

namespace korvane {

// Keeps the browser engine's start-up report (its OpenGL set-up and command line, category
// qt.webenginecontext) off the terminal unless the user's own Qt logging rules ask for it.
// Call before the application object exists.
void quietEngineReport();

} // namespace korvane
