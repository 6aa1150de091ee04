// A result folder per running instance on Windows, in the user's temporary folder: its own, kept
// while it runs, removed when it ends, and removed by the next start when it ended without cleaning
// up. The names hold characters no ANSI code page has, as a user's name in the profile path may.
#include "TestFiles.h"
#include "UnicodeFolder.h"

#include "banner/InstanceFolder.h"
#include "banner/ResultFile.h"
#include "banner/WidePath.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <windows.h>

using namespace korvane;
using namespace korvane::testing;

namespace {

// Checks instance folders from both sides: through InstanceFolder objects in this process and
// through a child process that either stays alive or crashes. OtherInstance starts the child,
// reads the folder name the child prints, and keeps the child's input pipe open until it is
// destroyed. The cases then look at the disk to see which folders a new start or a destroyed
// object has taken away. All of them work below one shared folder inside a fresh temporary one,
// and the fixture empties the inner folder before the outer one goes.
bool exists(const std::string& path)
{
    return GetFileAttributesW(widePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string readFile(const std::string& path)
{
    return readBytes(std::filesystem::path(widePath(path)));
}

// Another instance in a process of its own (korvane_instance_child.exe beside this program).
class OtherInstance {
public:
    // Returns only after the child has closed its output, so folder() is complete from then on. A
    // failed start throws, which ends the test instead of leaving an object without a process.
    OtherInstance(const std::string& shared, bool crash)
    {
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring program(self);
        program = program.substr(0, program.find_last_of(L"\\/") + 1) + L"korvane_instance_child.exe";
        std::wstring command = L"\"" + program + L"\" \"" + widePath(shared) + L"\" " + (crash ? L"crash" : L"run");

        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE outRead, outWrite, inRead, inWrite;
        if (!CreatePipe(&outRead, &outWrite, &inherit, 0) || !CreatePipe(&inRead, &inWrite, &inherit, 0))
            throw std::runtime_error("pipe");
        // Handles made with inherit go to the child, so this program's own ends are taken out. A
        // child holding a copy of inWrite would never see its input end when m_release is closed.
        SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = inRead;
        startup.hStdOutput = outWrite;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        // CreateProcessW may write into the command line, hence the mutable buffer from data().
        if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                            &m_process))
            throw std::runtime_error("cannot start korvane_instance_child.exe");
        CloseHandle(m_process.hThread);
        // The child has its own copies now. If this one stayed open, the pipe would still have a
        // writer and the read loop below would never end.
        CloseHandle(outWrite);
        CloseHandle(inRead);
        m_release = inWrite;
        char buffer[4096];
        DWORD n;
        while (ReadFile(outRead, buffer, sizeof buffer, &n, nullptr) && n > 0)
            m_folder.append(buffer, n);
        CloseHandle(outRead);
        // The process must be gone before the test goes on, or its folder could still count as in
        // use.
        if (crash)
            WaitForSingleObject(m_process.hProcess, 30000);
    }
    ~OtherInstance()
    {
        CloseHandle(m_release); // a running one ends now, cleaning up
        // Waiting lets the child finish its cleanup before TearDown looks at the shared folder.
        WaitForSingleObject(m_process.hProcess, 30000);
        CloseHandle(m_process.hProcess);
    }
    OtherInstance(const OtherInstance&) = delete;
    OtherInstance& operator=(const OtherInstance&) = delete;

    const std::string& folder() const { return m_folder; }

private:
    PROCESS_INFORMATION m_process{};
    HANDLE m_release = nullptr;
    std::string m_folder;
};

class InstanceFolderWin32Test : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temp.made); }
    void TearDown() override
    {
        // RemoveDirectoryW takes only an empty folder, so the instance folders go first, then
        // shared, and last the parent in temp's destructor.
        removeLeftoverInstanceFolders(shared);
        RemoveDirectoryW(widePath(shared).c_str());
    }

    UnicodeFolder temp;
    // Built from temp.path, so it has to stay declared after temp.
    std::string shared = temp.path + "\\korvane";
};

} // namespace

TEST_F(InstanceFolderWin32Test, eachInstanceWritesItsOwnFileAndRemovesOnlyItsOwn)
{
    auto first = std::make_unique<InstanceFolder>(shared);
    auto second = std::make_unique<InstanceFolder>(shared);
    ASSERT_NE(first->path(), second->path());
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(first->path().rfind(shared + "\\run-", 0), 0u) << first->path();

    const std::string firstFile = resultFilePathIn(first->path());
    const std::string secondFile = resultFilePathIn(second->path());
    EXPECT_EQ(firstFile, first->path() + "\\result.html");
    writeResultFile(firstFile, "first\r\n");
    writeResultFile(secondFile, "second\r\n");
    EXPECT_EQ(readFile(firstFile), "first\r\n");

    first.reset();
    EXPECT_FALSE(exists(firstFile));
    // The object is gone, so its folder is cut from the file path: ...\run-1\result.html becomes
    // ...\run-1.
    EXPECT_FALSE(exists(firstFile.substr(0, firstFile.rfind('\\'))));
    EXPECT_EQ(readFile(secondFile), "second\r\n");

    second.reset();
    EXPECT_FALSE(exists(shared)); // left empty, it goes too
}

TEST_F(InstanceFolderWin32Test, aStartRemovesTheLeftoversOfEndedInstancesOnly)
{
    // What is not an instance folder is never touched.
    ASSERT_TRUE(CreateDirectoryW(widePath(shared).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(widePath(shared + "\\notes").c_str(), nullptr));
    // A plain file with the run- prefix shows that the name alone does not mark something for
    // removal.
    writeBytes(std::filesystem::path(widePath(shared + "\\run-note.txt")), "mine");
    const OtherInstance running(shared, false);
    ASSERT_TRUE(exists(resultFilePathIn(running.folder()))) << running.folder();
    const InstanceFolder sameProcess(shared);

    for (int round = 0; round < 2; ++round) {
        const OtherInstance crashed(shared, true);
        ASSERT_TRUE(exists(resultFilePathIn(crashed.folder()))) << crashed.folder();

        const InstanceFolder starting(shared);

        EXPECT_FALSE(exists(crashed.folder()));
        EXPECT_EQ(readFile(resultFilePathIn(running.folder())), "other\r\n");
        EXPECT_TRUE(exists(sameProcess.path()));
        EXPECT_TRUE(exists(starting.path()));
        EXPECT_TRUE(exists(shared + "\\notes"));
        EXPECT_EQ(readFile(shared + "\\run-note.txt"), "mine");
    }
    // These two survive every cleanup by design, so they are removed by hand; otherwise shared
    // would not be empty in TearDown.
    RemoveDirectoryW(widePath(shared + "\\notes").c_str());
    DeleteFileW(widePath(shared + "\\run-note.txt").c_str());
}
