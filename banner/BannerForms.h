#pragma once

#include "BannerCatalogue.h"
#include "Snippet.h"

#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// The inputs of one Generate command and the kind of each line it showed, in catalogue order.
struct GeneratedBanners {
    SnippetInputs inputs;
    std::vector<int> positions;
};

// The address made safe to stand inside a BBCode tag or a Markdown link: every byte that is not
// an unreserved URL character or one of  : / ? # @ ! $ & * + , ; =  is written as %XX (upper-case
// hex). So blanks, quotes, ' ( ) [ ] < > \ ^ ` { | }, control bytes and each byte of a non-ASCII
// character (pass UTF-8) are encoded. A "%" that already begins a %XX escape is kept, so an
// address the user encoded is not encoded twice; any other "%" becomes %25.
std::string encodeAddress(std::string_view address);

// The three "copy as" forms of one banner; both addresses in them are encoded.
std::string bbcodeForm(const BannerKind& kind, const SnippetInputs& inputs); // [url=SITE][img]IMAGE[/img][/url]
std::string markdownForm(const BannerKind& kind, const SnippetInputs& inputs); // [![CAPTION](IMAGE)](SITE)
std::string addressForm(const BannerKind& kind, const SnippetInputs& inputs); // IMAGE

enum class CopyForm { BBCode, Markdown, ImageAddress };

// One form per generated line, joined by "\n" with no newline after the last, so a single
// banner pastes as exactly one line into a post or an address bar. No lines give "".
std::string copyText(CopyForm form, const GeneratedBanners& banners);

} // namespace korvane
