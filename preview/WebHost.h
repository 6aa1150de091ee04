#pragma once

#include "UrlText.h"

#include <QString>

#include <optional>

namespace korvane {

// The URL Standard's host parser, serialized: a domain in ASCII (IDNA), an IPv4 address in dotted
// decimal from any of its number forms, an IPv6 address in brackets; for a scheme that is not
// special, an opaque host. Nothing where the parser fails.
std::optional<QString> parseHost(const url::CodePoints& input, bool isOpaque);

} // namespace korvane
