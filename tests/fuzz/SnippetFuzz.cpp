// buildSnippet for every kind: the line is the kind's bare skeleton with the three texts put in
// unchanged, each at its place, and nothing else added or lost.
#include "FuzzSupport.h"

#include "banner/BannerCatalogue.h"
#include "banner/BannerForms.h"
#include "banner/Snippet.h"
#include "tests/banner/FormParsers.h"

using namespace korvane;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const SnippetInputs inputs = fuzz::splitInputs(fuzz::bytesOf(data, size));
    const std::string& site = inputs.siteAddress;
    const std::string& ip = inputs.serverIp;
    const std::string& port = inputs.serverPort;
    const bool quoteTyped = (site + ip + port).find('"') != std::string::npos;

    for (const BannerKind& kind : BannerCatalogue::all()) {
        const std::string line = buildSnippet(kind, inputs);
        const std::string skeleton = buildSnippet(kind, SnippetInputs{});

        require(line.starts_with(linkPrefix), "starts with the link's opening", line);
        require(line.ends_with(kind.snippetTail), "ends with the kind's tail", line);
        require(line.size() == skeleton.size() + site.size() + ip.size() + port.size(),
                "only the three texts are added to the skeleton", line);

        // Each text stands whole at its place: the site right after the link's opening, then the
        // image part of the skeleton, then IP, separator, port and tail.
        const std::size_t siteAt = linkPrefix.size();
        require(line.compare(siteAt, site.size(), site) == 0, "the site address is in verbatim", line);
        require(line.compare(siteAt + site.size(), imagePrefix.size(), imagePrefix) == 0,
                "the image follows the site address", line);
        const std::size_t tailAt = line.size() - kind.snippetTail.size();
        const std::size_t portAt = tailAt - port.size();
        const std::size_t separatorAt = portAt - kind.portSeparator.size();
        const std::size_t ipAt = separatorAt - ip.size();
        require(line.compare(portAt, port.size(), port) == 0, "the port is in verbatim before the tail", line);
        require(line.compare(separatorAt, kind.portSeparator.size(), kind.portSeparator) == 0,
                "the kind's separator stands between IP and port", line);
        require(line.compare(ipAt, ip.size(), ip) == 0, "the IP is in verbatim", line);

        // With the three texts taken out again, the skeleton is left, byte for byte.
        const std::string rest = line.substr(0, siteAt) + line.substr(siteAt + site.size(), ipAt - siteAt - site.size())
                                 + line.substr(separatorAt, kind.portSeparator.size()) + line.substr(tailAt);
        require(rest == skeleton, "nothing of the skeleton is changed", line);

        // Without a typed quote a browser reads the site address as the whole href value, and the
        // image address as the whole src value.
        if (!quoteTyped) {
            const std::size_t hrefEnd = line.find('"', siteAt);
            require(line.substr(siteAt, hrefEnd - siteAt) == site, "href holds the site address", line);
            require(test::srcOf(line.substr(hrefEnd)) == imageAddress(kind, inputs), "src holds the image address",
                    line);
        }
    }
    return 0;
}
