/*
 * Joins a banner kind's fixed parts and the user's three texts into one line of HTML, and words
 * the caption.
 */
#include "Snippet.h"

namespace korvane {

std::string buildSnippet(const BannerKind& kind, const SnippetInputs& inputs)
{
    // The order here is the order in the line; these are views, so text is copied only by the
    // append.
    const std::string_view pieces[] = {
        linkPrefix,      inputs.siteAddress, imagePrefix,       kind.service.imageHost, kind.imagePath,
        inputs.serverIp, kind.portSeparator, inputs.serverPort, kind.snippetTail,
    };
    std::size_t length = 0;
    for (auto piece : pieces)
        length += piece.size();
    std::string line;
    line.reserve(length);
    for (auto piece : pieces)
        line.append(piece);
    return line;
}

std::string bannerCaption(const BannerKind& kind)
{
    std::string caption(kind.service.siteLabel);
    caption += " - ";
    caption += kind.sizeText;
    return caption;
}

} // namespace korvane
