# Gumbo::Gumbo, the HTML5 parser the preview reads the result file with, through pkg-config: Debian's
# libgumbo-dev, or for Windows the static one built from Debian's source (scripts/build-windows-libs).
if(TARGET Gumbo::Gumbo)
    return()
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(gumbo REQUIRED IMPORTED_TARGET GLOBAL gumbo)
add_library(Gumbo::Gumbo ALIAS PkgConfig::gumbo)
