# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix threads) and runs the
# results under Wine, so the Win32 code is built and tested on a Linux machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KORVANE_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KORVANE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORVANE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KORVANE_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KORVANE_MINGW_TRIPLET})
# The static Qt for Windows (scripts/build-qt-windows) is searched as part of the target system.
if(KORVANE_WINDOWS_QT)
    if(NOT EXISTS ${KORVANE_WINDOWS_QT}/lib/cmake/Qt6/Qt6Config.cmake)
        message(FATAL_ERROR "There is no Qt for Windows at ${KORVANE_WINDOWS_QT}: run scripts/build-qt-windows "
                            "first (45-60 minutes the first time on a machine)")
    endif()
    list(APPEND CMAKE_FIND_ROOT_PATH ${KORVANE_WINDOWS_QT})
endif()
# The static libraries built from Debian's sources (scripts/build-windows-libs), found the same way:
# their CMake files (find_package(CURL), ZLIB, PNG, JPEG, ...) and pkg-config files (gumbo).
if(KORVANE_WINDOWS_LIBS)
    if(NOT EXISTS ${KORVANE_WINDOWS_LIBS}/lib/pkgconfig)
        message(FATAL_ERROR "There are no Windows libraries at ${KORVANE_WINDOWS_LIBS}: run scripts/build-windows-libs first")
    endif()
    list(APPEND CMAKE_FIND_ROOT_PATH ${KORVANE_WINDOWS_LIBS})
    set(ENV{PKG_CONFIG_LIBDIR} ${KORVANE_WINDOWS_LIBS}/lib/pkgconfig)
    set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime and winpthreads linked in: the programs run under Wine without their DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Each build folder gets its own Wine prefix, so tests never touch the user's ~/.wine.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${CMAKE_BINARY_DIR}/wine-prefix)
endif()
