/*
 * Turns generated banners into text to paste elsewhere. copyText looks each position up in the
 * catalogue and calls the builder for the requested form; the builders percent-encode the site and
 * image addresses, so neither can close the markup around it. Nothing is kept between calls.
 */
#include "BannerForms.h"

namespace korvane {
namespace {

constexpr std::string_view hexDigits = "0123456789ABCDEF";

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Kept as typed: none of these ends a BBCode tag or a Markdown link destination.
bool isKept(char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    // '%' is not in this list, so encodeAddress has to decide about it separately.
    return std::string_view("-._~:/?#@!$&*+,;=").find(c) != std::string_view::npos;
}

// The caption stands in square brackets; the catalogue's captions have none, but stay safe.
std::string escapeLinkText(std::string_view text)
{
    std::string escaped;
    for (char c : text) {
        // The backslash is escaped too, or one already in the caption would cancel the escape
        // added after it.
        if (c == '[' || c == ']' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

} // namespace

std::string encodeAddress(std::string_view address)
{
    std::string encoded;
    encoded.reserve(address.size());
    for (std::size_t i = 0; i < address.size(); ++i) {
        const char c = address[i];
        // The bound covers both lookaheads, so a '%' among the last two characters becomes %25.
        // "%20" passes unchanged, its digits being kept on the next rounds, while "%zz" gives
        // "%25zz".
        const bool escapeStart = c == '%' && i + 2 < address.size() && isHexDigit(address[i + 1])
                                 && isHexDigit(address[i + 2]);
        if (isKept(c) || escapeStart) {
            encoded += c;
            continue;
        }
        // Where char is signed, byte 0xC3 would be negative and so would its index; unsigned, it
        // gives digits 12 and 3, written %C3.
        const auto byte = static_cast<unsigned char>(c);
        encoded += '%';
        encoded += hexDigits[byte >> 4];
        encoded += hexDigits[byte & 0x0F];
    }
    return encoded;
}

std::string bbcodeForm(const BannerKind& kind, const SnippetInputs& inputs)
{
    return "[url=" + encodeAddress(inputs.siteAddress) + "][img]" + addressForm(kind, inputs) + "[/img][/url]";
}

std::string markdownForm(const BannerKind& kind, const SnippetInputs& inputs)
{
    return "[![" + escapeLinkText(bannerCaption(kind)) + "](" + addressForm(kind, inputs) + ")]("
           + encodeAddress(inputs.siteAddress) + ")";
}

std::string addressForm(const BannerKind& kind, const SnippetInputs& inputs)
{
    return encodeAddress(imageAddress(kind, inputs));
}

std::string copyText(CopyForm form, const GeneratedBanners& banners)
{
    std::string text;
    for (std::size_t i = 0; i < banners.positions.size(); ++i) {
        // Each position must be in 1..9, as at() requires.
        const BannerKind& kind = BannerCatalogue::at(banners.positions[i]);
        if (i > 0)
            text += '\n';
        switch (form) {
        case CopyForm::BBCode:
            text += bbcodeForm(kind, banners.inputs);
            break;
        case CopyForm::Markdown:
            text += markdownForm(kind, banners.inputs);
            break;
        case CopyForm::ImageAddress:
            text += addressForm(kind, banners.inputs);
            break;
        }
    }
    return text;
}

} // namespace korvane
