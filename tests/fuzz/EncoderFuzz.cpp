// encodeAddress on any bytes: the result holds only characters that cannot end a BBCode tag or a
// Markdown link, means what the input meant, and encoding it again changes nothing.
#include "FuzzSupport.h"

#include "banner/BannerForms.h"
#include "tests/banner/FormParsers.h"

using namespace korvane;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view address = fuzz::bytesOf(data, size);
    const std::string encoded = encodeAddress(address);

    // The strict reader accepts only kept characters and complete %XX escapes.
    const auto decoded = test::decodeAddress(encoded);
    require(decoded.has_value(), "only kept characters and %XX escapes", encoded);
    // Escapes the user typed are kept, so they read as their bytes; every other byte reads as itself.
    require(*decoded == test::decodeEscapes(address), "decodes to the input's bytes", encoded);
    require(encodeAddress(encoded) == encoded, "encoding twice changes nothing", encoded);
    // An address that needs nothing encoded is left exactly as typed.
    if (test::decodeAddress(address) == address)
        require(encoded == address, "an address with nothing to encode is unchanged", encoded);
    return 0;
}
