// Result file cases that need Windows: the fixed C:\result.html, the read-only attribute and a
// handle that shares the file with nobody. Under Wine, C: is the test prefix's drive_c.
#include "TestFiles.h"

#include "banner/ResultFile.h"
#include "banner/ResultText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include <windows.h>

using namespace korvane;
using namespace korvane::testing;
namespace fs = std::filesystem;

namespace {

const std::string cPath(windowsResultFilePath);
const std::string cannotCreateCPath = "Cannot create file C:\\result.html";

// Closes the handle when it goes.
class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE)
        : h(h)
    {
    }
    Handle(Handle&& other) noexcept
        : h(std::exchange(other.h, INVALID_HANDLE_VALUE))
    {
    }
    Handle& operator=(Handle&& other) noexcept
    {
        std::swap(h, other.h);
        return *this;
    }
    ~Handle()
    {
        if (valid())
            CloseHandle(h);
    }
    bool valid() const { return h != INVALID_HANDLE_VALUE; }

private:
    HANDLE h;
};

// What another instance does while it writes: hold the file and share it with nobody.
Handle openUnshared(const std::string& path)
{
    return Handle(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
}

DWORD attributesOf(const std::string& path)
{
    return GetFileAttributesA(path.c_str());
}

bool hasAttribute(const std::string& path, DWORD attribute)
{
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & attribute) != 0;
}

// The names of files beside C:\result.html whose names begin with it: temporary files left behind.
std::vector<std::string> leftovers()
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA("C:\\result.html*", &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (lstrcmpiA(found.cFileName, "result.html") != 0)
            names.emplace_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// Takes away whatever a case put at C:\result.html or beside it.
void clearCResult()
{
    SetFileAttributesA(cPath.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(cPath.c_str());
    DeleteFileA(cPath.c_str());
    for (const std::string& name : leftovers()) // of an earlier run that ended part way
        DeleteFileA(("C:\\" + name).c_str());
}

class ResultFileWin32Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearCResult();
        ASSERT_EQ(attributesOf(cPath), INVALID_FILE_ATTRIBUTES) << "C:\\result.html cannot be cleared";
    }
    void TearDown() override { clearCResult(); }
};

} // namespace

TEST_F(ResultFileWin32Test, writesCResultHtmlByteForByteAndLeavesNoTail)
{
    const std::string longer = ResultText{{std::string(500, 'x'), "second line"}}.textForm();
    writeResultFile(cPath, longer);
    EXPECT_EQ(readBytes(cPath), longer);

    const std::string shorter = ResultText{{"<a href=\"Введите\">", ""}}.textForm();
    writeResultFile(cPath, shorter);
    EXPECT_EQ(readBytes(cPath), shorter);
    EXPECT_EQ(fs::file_size(cPath), shorter.size());
    EXPECT_EQ(readBytes("C:/result.html"), shorter); // one file, however the path is spelt

    // Closed before returning: a handle that shares with nobody gets it at once.
    EXPECT_TRUE(openUnshared(cPath).valid());
    EXPECT_EQ(leftovers(), std::vector<std::string>{});

    deleteResultFile(cPath);
    EXPECT_EQ(attributesOf(cPath), INVALID_FILE_ATTRIBUTES);
    deleteResultFile(cPath); // already gone
}

TEST_F(ResultFileWin32Test, refusesWhatItMustNotWriteOverAndDeletesSilently)
{
    struct Case {
        const char* what;
        // Puts something at C:\result.html; a returned handle is held until the checks.
        std::function<Handle()> plant;
        // Holds when what was planted is still there as it was.
        std::function<bool()> leftAsItWas;
    };
    const std::string earlier = "earlier\r\n";
    const Case cases[] = {
        {"a folder",
         [] {
             CreateDirectoryA(cPath.c_str(), nullptr);
             return Handle();
         },
         [] { return hasAttribute(cPath, FILE_ATTRIBUTE_DIRECTORY); }},
        {"a read-only file",
         [&] {
             writeBytes(cPath, earlier);
             SetFileAttributesA(cPath.c_str(), FILE_ATTRIBUTE_READONLY);
             return Handle();
         },
         [&] { return hasAttribute(cPath, FILE_ATTRIBUTE_READONLY) && readBytes(cPath) == earlier; }},
        {"a file another handle holds without sharing",
         [&] {
             writeBytes(cPath, earlier);
             return openUnshared(cPath);
         },
         [&] { return readBytes(cPath) == earlier; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearCResult();
        {
            const Handle held = c.plant();
            ASSERT_NE(attributesOf(cPath), INVALID_FILE_ATTRIBUTES);
            EXPECT_EQ(failureOf(cPath, "new\r\n"), cannotCreateCPath);
            EXPECT_EQ(leftovers(), std::vector<std::string>{});
            deleteResultFile(cPath); // fails here, and says nothing
        }
        EXPECT_TRUE(c.leftAsItWas());
    }

    // The last case's handle is gone now, so the file is written again.
    EXPECT_EQ(failureOf(cPath, "new\r\n"), "");
    EXPECT_EQ(readBytes(cPath), "new\r\n");
}
