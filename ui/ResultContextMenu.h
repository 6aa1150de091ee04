#pragma once

#include "banner/BannerForms.h"

class QMenu;
class QPlainTextEdit;

namespace korvane {

// Object names of the "copy as" entries, so tests and tools can find them.
inline constexpr char copyAsBBCodeName[] = "copyAsBBCode";
inline constexpr char copyAsMarkdownName[] = "copyAsMarkdown";
inline constexpr char copyImageAddressName[] = "copyImageAddress";

// The result box's context menu: its standard entries, then one "copy as" entry per form of the
// given banners (inputs in the locale's 8-bit encoding). The entries only set the clipboard and
// are disabled while the box is empty. The caller owns the menu.
QMenu* createResultContextMenu(QPlainTextEdit* resultBox, const GeneratedBanners& banners);

} // namespace korvane
