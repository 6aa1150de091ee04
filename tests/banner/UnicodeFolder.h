#pragma once

// A new, empty folder in the user's temporary folder whose name no ANSI code page can spell, as a
// user's name in the profile path may; removed when it goes, once empty. Windows only.
#include "banner/WidePath.h"

#include <random>
#include <string>
#include <windows.h>

namespace korvane::testing {

class UnicodeFolder {
public:
    UnicodeFolder()
    {
        wchar_t temp[MAX_PATH + 1];
        GetTempPathW(MAX_PATH + 1, temp);
        std::random_device seed;
        path = utf8Path(temp) + "korvane-test-Пользователь-雪-𝄞-" + std::to_string(seed());
        made = CreateDirectoryW(widePath(path).c_str(), nullptr);
    }
    ~UnicodeFolder() { RemoveDirectoryW(widePath(path).c_str()); }
    UnicodeFolder(const UnicodeFolder&) = delete;
    UnicodeFolder& operator=(const UnicodeFolder&) = delete;

    std::string path;
    bool made = false;
};

} // namespace korvane::testing
