#pragma once

namespace korvane {

// Settles the user's private runtime folder once, before the application object exists, and
// hands Qt's checked answer to the rest of the process (Qt's own platform code, the browser
// engine and its helpers) through XDG_RUNTIME_DIR, so it is not looked up, and reported, again.
// Qt's notes from the lookup go to the category korvane.runtime: about a folder named by
// XDG_RUNTIME_DIR that Qt refused, as warnings; about Qt's standard stand-in for an unset
// variable (as for root outside a login session), as information, shown when the rules ask.
void settleRuntimeFolder();

} // namespace korvane
