#pragma once

// What the fuzz targets share: how an input's bytes become the three field texts, and a check
// that stops the run on a broken property, so libFuzzer keeps the input that broke it.

#include "banner/Snippet.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace korvane::fuzz {

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// Site, IP and port, split at the first two line feeds: the port takes the rest, line feeds and
// all, so every byte still reaches the builders. Seeds stay readable text files.
inline SnippetInputs splitInputs(std::string_view bytes)
{
    SnippetInputs inputs;
    std::string* fields[] = {&inputs.siteAddress, &inputs.serverIp};
    for (std::string* field : fields) {
        const std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos) {
            *field = bytes;
            return inputs;
        }
        *field = bytes.substr(0, end);
        bytes.remove_prefix(end + 1);
    }
    inputs.serverPort = bytes;
    return inputs;
}

// A broken property ends the run like a crash does: libFuzzer saves the input and the run fails.
inline void require(bool holds, const char* property, std::string_view detail = {})
{
    if (holds)
        return;
    std::fprintf(stderr, "property broken: %s\n%.*s\n", property, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

} // namespace korvane::fuzz
