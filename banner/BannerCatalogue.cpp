/*
 * Keeps the nine banner rows in one compile-time table and hands them out by reference, so no row
 * is built or copied at run time. Both accessors read that same array: one gives the whole of it
 * for walking in order, the other a single row by its 1-based position.
 */
#include "BannerCatalogue.h"

#include <cassert>

namespace korvane {
namespace {

using namespace services;

// A row's index must stay its position minus one, as at() never looks at the stored number.
constexpr std::array<BannerKind, BannerCatalogue::size> kinds{{
    {1, GameTracker, "560x95", "/server_info/", ":",
     "/b_560_95_1.png\" border=\"0\" width=\"560\" height=\"95\" alt=\"\"/></a>"},
    {2, GameTracker, "350x20", "/server_info/", ":",
     "/b_350_20_692108_381007_FFFFFF_000000.png\" border=\"0\" width=\"350\" height=\"20\"  alt=\"\"/></a>"},
    {3, GameTracker, "160x300", "/server_info/", ":",
     "/b_160_400_1_ffffff_c5c5c5_ffffff_000000_1_0_0.png\" border=\"0\" width=\"160\" height=\"300\"  alt=\"\" /></a>"},
    {4, MadFrager, "576x128", "/monitoring/", "/", ".jpg\" border=\"0\" width=\"576\" height=\"128\"  alt=\"\" /></a>"},
    {5, MadFrager, "350x19", "/monitoring3/", "/", ".jpg\" border=\"0\" width=\"350\" height=\"19\"  alt=\"\" /></a>"},
    {6, MadFrager, "160x300", "/monitoring5/", "/",
     ".jpg\" border=\"0\" width=\"160\" height=\"300\"  alt=\"\" /></a>"},
    {7, MadFrager, "350x40", "/monitoring6/", "/", ".jpg\" border=\"0\" width=\"350\" height=\"40\"  alt=\"\" /></a>"},
    {8, CSMaster, "161x121", "/blog/", ":",
     ":black:cs16.gif\" border=\"0\" width=\"161\" height=\"121\"  alt=\"\" /></a>"},
    {9, CSMaster, "350x57", "/userbar/", ":", ":cs16.gif\" border=\"0\" width=\"350\" height=\"57\"  alt=\"\" /></a>"},
}};

} // namespace

std::span<const BannerKind, BannerCatalogue::size> BannerCatalogue::all()
{
    return kinds;
}

const BannerKind& BannerCatalogue::at(int position)
{
    // Position 9 reads index 8. With NDEBUG the assert is gone, so callers must keep the range
    // themselves.
    assert(position >= 1 && position <= size);
    return kinds[static_cast<std::size_t>(position - 1)];
}

} // namespace korvane
