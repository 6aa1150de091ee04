#include "FormParsers.h"

#include <utility>
#include <vector>

namespace korvane::test {
namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads "[" text "](" destination ")" from the front of text, as Markdown does: brackets in the text
// nest unless escaped; the destination ends at the first ")" and may hold no blank, control
// character, "(" or "<".
std::optional<std::pair<std::string, std::string>> readLink(std::string_view text, std::size_t& i)
{
    if (i >= text.size() || text[i] != '[')
        return std::nullopt;
    int depth = 0;
    const std::size_t textStart = i + 1;
    for (; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '[') {
            ++depth;
        } else if (text[i] == ']' && --depth == 0) {
            break;
        }
    }
    if (i >= text.size() || i + 1 >= text.size() || text[i + 1] != '(')
        return std::nullopt;
    std::string inner(text.substr(textStart, i - textStart));
    i += 2;
    const std::size_t destStart = i;
    while (i < text.size() && text[i] != ')') {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c <= ' ' || c == 0x7F || c == '(' || c == '<')
            return std::nullopt;
        ++i;
    }
    if (i >= text.size())
        return std::nullopt;
    std::string destination(text.substr(destStart, i - destStart));
    ++i;
    return std::make_pair(inner, destination);
}

} // namespace

// The value of the line's src attribute, as a browser would read it.
std::string srcOf(std::string_view line)
{
    const std::string_view attribute = "src=\"";
    const std::size_t start = line.find(attribute) + attribute.size();
    return std::string(line.substr(start, line.find('"', start) - start));
}

// Undoes %XX escapes; the address must otherwise hold only characters a URL may hold as they are.
std::optional<std::string> decodeAddress(std::string_view address)
{
    const std::string_view literal = "-._~:/?#@!$&*+,;=";
    std::string decoded;
    for (std::size_t i = 0; i < address.size(); ++i) {
        const char c = address[i];
        if (c == '%') {
            if (i + 2 >= address.size() || hexValue(address[i + 1]) < 0 || hexValue(address[i + 2]) < 0)
                return std::nullopt;
            decoded += static_cast<char>(hexValue(address[i + 1]) * 16 + hexValue(address[i + 2]));
            i += 2;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                   || literal.find(c) != std::string_view::npos) {
            decoded += c;
        } else {
            return std::nullopt;
        }
    }
    return decoded;
}

std::string decodeEscapes(std::string_view address)
{
    std::string decoded;
    for (std::size_t i = 0; i < address.size(); ++i) {
        if (address[i] == '%' && i + 2 < address.size() && hexValue(address[i + 1]) >= 0
            && hexValue(address[i + 2]) >= 0) {
            decoded += static_cast<char>(hexValue(address[i + 1]) * 16 + hexValue(address[i + 2]));
            i += 2;
        } else {
            decoded += address[i];
        }
    }
    return decoded;
}

// Reads [url=SITE][img]IMAGE[/img][/url] the way a forum does: a tag runs from "[" to the first "]".
std::optional<ParsedForm> parseBbcode(std::string_view text)
{
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '[') {
            const std::size_t end = text.find(']', i);
            if (end == std::string_view::npos)
                return std::nullopt;
            tokens.emplace_back(text.substr(i, end + 1 - i));
            i = end + 1;
        } else {
            const std::size_t end = text.find('[', i);
            tokens.emplace_back(text.substr(i, end - i));
            i = end == std::string_view::npos ? text.size() : end;
        }
    }
    if (tokens.size() != 5 || tokens[0].rfind("[url=", 0) != 0 || tokens[1] != "[img]" || tokens[3] != "[/img]"
        || tokens[4] != "[/url]")
        return std::nullopt;
    const std::string site = tokens[0].substr(5, tokens[0].size() - 6);
    // Blanks and quotes would end or split the tag's value for many forums.
    if (site.find_first_of(" \t\"'") != std::string::npos || tokens[2].find_first_of(" \t\"'") != std::string::npos)
        return std::nullopt;
    return ParsedForm{site, tokens[2], {}};
}

// Reads [![CAPTION](IMAGE)](SITE): one link whose whole text is one image.
std::optional<ParsedForm> parseMarkdown(std::string_view text)
{
    std::size_t i = 0;
    const auto link = readLink(text, i);
    if (!link || i != text.size() || link->first.empty() || link->first[0] != '!')
        return std::nullopt;
    std::size_t j = 1;
    const auto image = readLink(link->first, j);
    if (!image || j != link->first.size())
        return std::nullopt;
    return ParsedForm{link->second, image->second, image->first};
}

} // namespace korvane::test
