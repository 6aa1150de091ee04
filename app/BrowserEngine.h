#pragma once

namespace korvane {

// Throws, with a message that says what to do, when the embedded browser cannot start here;
// the window does not exist without its preview.
void checkBrowserEngine();

} // namespace korvane
