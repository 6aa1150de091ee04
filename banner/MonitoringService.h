#pragma once

#include <string_view>

namespace korvane {

// One outside monitoring service whose banner images the tool embeds.
struct MonitoringService {
    std::string_view siteLabel; // shown to the user, in captions only
    std::string_view imageHost; // bare host name: no scheme, port or slash
};

namespace services {
inline constexpr MonitoringService GameTracker{"GameTracker.com", "cache.gametracker.com"};
inline constexpr MonitoringService MadFrager{"MadFrager.ru", "madfrager.ru"};
inline constexpr MonitoringService CSMaster{"CS-Master.ru", "cs-master.ru"};
} // namespace services

} // namespace korvane
