#pragma once

#include "MonitoringService.h"

#include <array>
#include <span>
#include <string_view>

namespace korvane {

// One immutable row of the catalogue. Every text is emitted byte for byte; the tails look uneven
// (blanks, "/>" vs " />", 160_400 in a 160x300 file name) because the services expect them so.
struct BannerKind {
    int position; // 1..9, also the number of the selector that picks it
    const MonitoringService& service;
    std::string_view sizeText;
    std::string_view imagePath; // begins and ends with "/"
    std::string_view portSeparator; // between server IP and port in the image address
    std::string_view snippetTail; // stored whole, never assembled from its parts
};

class BannerCatalogue {
public:
    static constexpr int size = 9;

    // The nine rows in position order; the same rows on every call.
    static std::span<const BannerKind, size> all();
    // The row at position 1..9; other positions are a caller error.
    static const BannerKind& at(int position);
};

} // namespace korvane
