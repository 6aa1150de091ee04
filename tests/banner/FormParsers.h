#pragma once

// Read the banner's forms back the way the programs they are pasted into read them, so tests can
// check that the whole address stays inside one tag or link. Standard C++ only.

#include <optional>
#include <string>
#include <string_view>

namespace korvane::test {

// The value of the line's src attribute, as a browser would read it.
std::string srcOf(std::string_view line);

// Undoes %XX escapes; the address must otherwise hold only characters a URL may hold as they are.
std::optional<std::string> decodeAddress(std::string_view address);

// Undoes the %XX escapes and keeps every other byte: what an address means to a reader that
// decodes escapes and tolerates stray characters.
std::string decodeEscapes(std::string_view address);

struct ParsedForm {
    std::string site;
    std::string image;
    std::string caption;
};

// Reads [url=SITE][img]IMAGE[/img][/url] the way a forum does: a tag runs from "[" to the first "]".
std::optional<ParsedForm> parseBbcode(std::string_view text);

// Reads [![CAPTION](IMAGE)](SITE): one link whose whole text is one image.
std::optional<ParsedForm> parseMarkdown(std::string_view text);

} // namespace korvane::test
