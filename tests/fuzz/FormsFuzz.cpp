// The copy-as forms for every kind: each is one line that a forum or Markdown reads as one tag or
// link holding the whole site and image addresses, which decode to what was typed.
#include "FuzzSupport.h"

#include "banner/BannerCatalogue.h"
#include "banner/BannerForms.h"
#include "banner/Snippet.h"
#include "tests/banner/FormParsers.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace korvane;
using fuzz::require;

namespace {

bool isOneLine(const std::string& text)
{
    return text.find_first_of("\r\n") == std::string::npos;
}

// What an address in a form must read back as: the typed bytes, with any %XX the user already
// wrote taken as that byte.
void requireReadsBackAs(const std::optional<std::string>& decoded, const std::string& typed, const char* property,
                        const std::string& form)
{
    require(decoded.has_value(), property, form);
    require(*decoded == test::decodeEscapes(typed), property, form);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const SnippetInputs inputs = fuzz::splitInputs(fuzz::bytesOf(data, size));

    GeneratedBanners all{inputs, {}};
    std::vector<std::string> bbcodes, markdowns, addresses;
    for (const BannerKind& kind : BannerCatalogue::all()) {
        const std::string image = imageAddress(kind, inputs);

        const std::string bbcode = bbcodeForm(kind, inputs);
        require(isOneLine(bbcode), "BBCode is one line", bbcode);
        const auto bbcodeRead = test::parseBbcode(bbcode);
        require(bbcodeRead.has_value(), "BBCode is one url tag around one img tag", bbcode);
        requireReadsBackAs(test::decodeAddress(bbcodeRead->site), inputs.siteAddress, "BBCode site address", bbcode);
        requireReadsBackAs(test::decodeAddress(bbcodeRead->image), image, "BBCode image address", bbcode);

        const std::string markdown = markdownForm(kind, inputs);
        require(isOneLine(markdown), "Markdown is one line", markdown);
        const auto markdownRead = test::parseMarkdown(markdown);
        require(markdownRead.has_value(), "Markdown is one link around one image", markdown);
        require(markdownRead->caption == bannerCaption(kind), "Markdown image text is the caption", markdown);
        requireReadsBackAs(test::decodeAddress(markdownRead->site), inputs.siteAddress, "Markdown site address",
                           markdown);
        requireReadsBackAs(test::decodeAddress(markdownRead->image), image, "Markdown image address", markdown);

        const std::string address = addressForm(kind, inputs);
        require(isOneLine(address), "image address is one line", address);
        requireReadsBackAs(test::decodeAddress(address), image, "image address", address);

        all.positions.push_back(kind.position);
        bbcodes.push_back(bbcode);
        markdowns.push_back(markdown);
        addresses.push_back(address);
    }

    // Several banners copy as one line each, in order, with no line feed after the last.
    const std::pair<CopyForm, const std::vector<std::string>*> forms[] = {
        {CopyForm::BBCode, &bbcodes}, {CopyForm::Markdown, &markdowns}, {CopyForm::ImageAddress, &addresses}};
    for (const auto& [form, lines] : forms) {
        const std::string text = copyText(form, all);
        std::size_t start = 0;
        for (std::size_t i = 0; i < lines->size(); ++i) {
            const std::size_t end = i + 1 < lines->size() ? text.find('\n', start) : text.size();
            require(end != std::string::npos && text.compare(start, end - start, (*lines)[i]) == 0,
                    "copied text holds each banner's form on its own line", text);
            start = end + 1;
        }
        require(start == text.size() + 1, "nothing follows the last line", text);
    }
    return 0;
}
