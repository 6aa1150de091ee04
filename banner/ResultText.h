#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// The lines of the latest Generate command and their text form: every line followed by CR LF,
// the last one included; no lines give zero bytes.
struct ResultText {
    std::vector<std::string> lines;

    std::string textForm() const;
};

inline constexpr std::string_view lineEnd = "\r\n";

} // namespace korvane
