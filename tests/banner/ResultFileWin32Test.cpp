// Result file cases that need Windows: the wide-character file calls, for a path that holds
// characters no ANSI code page has (a user's name in the profile path), the read-only attribute and
// a handle that shares the file with nobody.
#include "TestFiles.h"
#include "UnicodeFolder.h"

#include "banner/ResultFile.h"
#include "banner/ResultText.h"
#include "banner/WidePath.h"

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
    return Handle(CreateFileW(widePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
}

DWORD attributesOf(const std::string& path)
{
    return GetFileAttributesW(widePath(path).c_str());
}

bool hasAttribute(const std::string& path, DWORD attribute)
{
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & attribute) != 0;
}

std::string read(const std::string& path)
{
    return readBytes(fs::path(widePath(path)));
}

void write(const std::string& path, const std::string& bytes)
{
    writeBytes(fs::path(widePath(path)), bytes);
}

// A folder of a name no ANSI code page can spell, and what a case leaves in it.
class ResultFolder : public UnicodeFolder {
public:
    // The names in it but result.html: temporary files left behind.
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW(widePath(path + "\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return names;
        do {
            const std::string name = utf8Path(found.cFileName);
            if (name != "." && name != ".." && name != "result.html")
                names.push_back(name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return names;
    }
};

class ResultFileWin32Test : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.made); }
    void TearDown() override { clear(); }

    // Takes away whatever a case put at the path or beside it.
    void clear()
    {
        SetFileAttributesW(widePath(cPath).c_str(), FILE_ATTRIBUTE_NORMAL);
        RemoveDirectoryW(widePath(cPath).c_str());
        DeleteFileW(widePath(cPath).c_str());
        for (const std::string& name : folder.leftovers())
            DeleteFileW(widePath(folder.path + "\\" + name).c_str());
    }
    std::vector<std::string> leftovers() const { return folder.leftovers(); }

    ResultFolder folder;
    const std::string cPath = resultFilePathIn(folder.path);
    const std::string cannotCreateCPath = "Cannot create file " + cPath;
};

} // namespace

TEST_F(ResultFileWin32Test, writesAUnicodePathByteForByteAndLeavesNoTail)
{
    const std::string longer = ResultText{{std::string(500, 'x'), "second line"}}.textForm();
    writeResultFile(cPath, longer);
    EXPECT_EQ(read(cPath), longer);

    const std::string shorter = ResultText{{"<a href=\"Введите\">", ""}}.textForm();
    writeResultFile(cPath, shorter);
    EXPECT_EQ(read(cPath), shorter);
    EXPECT_EQ(fs::file_size(fs::path(widePath(cPath))), shorter.size());
    EXPECT_EQ(cPath, folder.path + "\\result.html");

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
        // Puts something at the path; a returned handle is held until the checks.
        std::function<Handle()> plant;
        // Holds when what was planted is still there as it was.
        std::function<bool()> leftAsItWas;
    };
    const std::string earlier = "earlier\r\n";
    const Case cases[] = {
        {"a folder",
         [&] {
             CreateDirectoryW(widePath(cPath).c_str(), nullptr);
             return Handle();
         },
         [&] { return hasAttribute(cPath, FILE_ATTRIBUTE_DIRECTORY); }},
        {"a read-only file",
         [&] {
             write(cPath, earlier);
             SetFileAttributesW(widePath(cPath).c_str(), FILE_ATTRIBUTE_READONLY);
             return Handle();
         },
         [&] { return hasAttribute(cPath, FILE_ATTRIBUTE_READONLY) && read(cPath) == earlier; }},
        {"a file another handle holds without sharing",
         [&] {
             write(cPath, earlier);
             return openUnshared(cPath);
         },
         [&] { return read(cPath) == earlier; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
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
    EXPECT_EQ(read(cPath), "new\r\n");
}
