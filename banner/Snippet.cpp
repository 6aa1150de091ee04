#include "Snippet.h"

#include <algorithm>
#include <array>

namespace korvane {
namespace {

constexpr std::string_view imageScheme = "http://";
static_assert(imagePrefix.ends_with(imageScheme));

// The image's address after its scheme, as the line's src holds it: host, path, IP, separator, port,
// then the image file part of the tail (up to its first double quote).
std::array<std::string_view, 6> addressAfterScheme(const BannerKind& kind, const SnippetInputs& inputs)
{
    const std::size_t fileEnd = std::min(kind.snippetTail.find('"'), kind.snippetTail.size());
    return {kind.service.imageHost, kind.imagePath,    inputs.serverIp,
            kind.portSeparator,     inputs.serverPort, kind.snippetTail.substr(0, fileEnd)};
}

std::string joined(std::initializer_list<std::string_view> before, const std::array<std::string_view, 6>& address,
                   std::string_view after)
{
    std::size_t length = after.size();
    for (auto piece : before)
        length += piece.size();
    for (auto piece : address)
        length += piece.size();
    std::string text;
    text.reserve(length);
    for (auto piece : before)
        text.append(piece);
    for (auto piece : address)
        text.append(piece);
    text.append(after);
    return text;
}

} // namespace

std::string buildSnippet(const BannerKind& kind, const SnippetInputs& inputs)
{
    const auto address = addressAfterScheme(kind, inputs);
    return joined({linkPrefix, inputs.siteAddress, imagePrefix}, address,
                  kind.snippetTail.substr(address.back().size()));
}

std::string imageAddress(const BannerKind& kind, const SnippetInputs& inputs)
{
    return joined({imageScheme}, addressAfterScheme(kind, inputs), {});
}

std::string bannerCaption(const BannerKind& kind)
{
    std::string caption(kind.service.siteLabel);
    caption += " - ";
    caption += kind.sizeText;
    return caption;
}

} // namespace korvane
