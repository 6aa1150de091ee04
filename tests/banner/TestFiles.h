#pragma once

// Files and folders for the tests, the same on every system.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "banner/ResultFile.h"

#include <gtest/gtest.h>

namespace korvane::testing {

inline std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The names in a folder, sorted: what a case left behind.
inline std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The message of the failure writeResultFile reports, or "" when it succeeds.
inline std::string failureOf(const std::string& path, std::string_view text)
{
    try {
        writeResultFile(path, text);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

// A new, empty folder under the system's temporary folder, removed with all it holds. The name
// is random, so test programs running side by side never share one.
class TempFolder {
public:
    explicit TempFolder(std::string_view prefix)
    {
        std::random_device seed;
        std::mt19937_64 random(seed());
        const auto base = std::filesystem::temp_directory_path();
        do {
            folder = base / (std::string(prefix) + "-" + std::to_string(random() % 1'000'000'000'000ULL));
        } while (!std::filesystem::create_directory(folder));
    }
    ~TempFolder()
    {
        namespace fs = std::filesystem;
        // Cases take write permission away; give it back so everything can go.
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (const auto& entry : fs::recursive_directory_iterator(folder, ignored))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow,
                            ignored);
        fs::remove_all(folder, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return folder; }

private:
    std::filesystem::path folder;
};

// A result file path in a fresh folder of its own.
class ResultFileInFolder : public ::testing::Test {
protected:
    TempFolder temp{"korvane-result"};
    std::filesystem::path folder = temp.path();
    std::string path = resultFilePathIn(folder.string());
};

} // namespace korvane::testing
