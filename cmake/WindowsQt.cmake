# What the static Qt for Windows (scripts/build-qt-windows) says of itself, for the version resource and
# the texts of the download: the Debian source package it was built from, the patches applied to it
# (Debian's, then ours), and the package its Russian translations came from.
set(KORVANE_QT_ATTRIBUTIONS ${KORVANE_WINDOWS_QT}/attributions)
foreach(file IN ITEMS debian-source-version debian-patches korvane-patches translations-version)
    if(NOT EXISTS ${KORVANE_QT_ATTRIBUTIONS}/${file}.txt)
        message(FATAL_ERROR "The Qt for Windows at ${KORVANE_WINDOWS_QT} does not say how it was built "
                            "(${file}.txt): build it again with scripts/build-qt-windows")
    endif()
endforeach()
file(STRINGS ${KORVANE_QT_ATTRIBUTIONS}/debian-source-version.txt KORVANE_QT_PACKAGE_VERSION LIMIT_COUNT 1)
file(STRINGS ${KORVANE_QT_ATTRIBUTIONS}/debian-patches.txt KORVANE_QT_DEBIAN_PATCHES)
file(STRINGS ${KORVANE_QT_ATTRIBUTIONS}/korvane-patches.txt KORVANE_QT_OWN_PATCHES)
file(STRINGS ${KORVANE_QT_ATTRIBUTIONS}/translations-version.txt KORVANE_QT_TRANSLATIONS LIMIT_COUNT 1)
list(LENGTH KORVANE_QT_DEBIAN_PATCHES KORVANE_QT_DEBIAN_PATCH_COUNT)
list(LENGTH KORVANE_QT_OWN_PATCHES KORVANE_QT_OWN_PATCH_COUNT)
# Qt's Russian texts, built into the program: a static Qt has no folder of translations on a user's PC.
set(KORVANE_QT_RUSSIAN ${KORVANE_WINDOWS_QT}/translations/qtbase_ru.qm)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${KORVANE_QT_ATTRIBUTIONS}/debian-source-version.txt ${KORVANE_QT_ATTRIBUTIONS}/debian-patches.txt)
