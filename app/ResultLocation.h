#pragma once

#include <string>

namespace korvane {

// Where the result file lives for this run: C:\result.html on Windows; elsewhere result.html in
// the user's private runtime folder, which no other local user can plant a link in.
std::string resultFilePath();

} // namespace korvane
