#pragma once

#include "BannerCatalogue.h"

#include <string>

namespace korvane {

// The three texts of one Generate command, each a field's whole text, unaltered.
// Texts are 8-bit strings in the locale's encoding.
struct SnippetInputs {
    std::string siteAddress;
    std::string serverIp;
    std::string serverPort;
};

inline constexpr std::string_view linkPrefix = "<a href=\"";
inline constexpr std::string_view imagePrefix = "\" target=\"_blank\"><img src=\"http://";

// One line of HTML without a line terminator. User texts go in as they are: no escaping,
// no encoding, no trimming, because the line is exactly what the services document.
std::string buildSnippet(const BannerKind& kind, const SnippetInputs& inputs);

// The address of the kind's image exactly as the line's src holds it, unencoded:
// "http://" host path IP separator port, then the image file part of the tail (up to its first
// double quote).
std::string imageAddress(const BannerKind& kind, const SnippetInputs& inputs);

// The caption of the kind's selector: site label, " - ", size.
std::string bannerCaption(const BannerKind& kind);

} // namespace korvane
