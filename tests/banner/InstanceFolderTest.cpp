// A result folder per running instance: its own, kept while it runs, removed when it ends, and
// removed by the next start when it ended without cleaning up.
#include "TestFiles.h"

#include "banner/InstanceFolder.h"
#include "banner/ResultFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace korvane;
using namespace korvane::testing;
namespace fs = std::filesystem;

extern char** environ;

namespace {

// Another instance, in a process of its own: it makes its folder and writes a result file there,
// then either keeps running until this one goes, or dies without cleaning up, as in a crash.
class OtherInstance {
public:
    enum class Ending { Running, Crashed, CrashedLeavingAProgramRunning };

    OtherInstance(const std::string& shared, Ending ending)
    {
        int toParent[2], toChild[2];
        if (::pipe2(toParent, O_CLOEXEC) != 0 || ::pipe2(toChild, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(toParent[0]);
            ::close(toChild[1]);
            run(shared, ending, toParent[1], toChild[0]);
        }
        ::close(toParent[1]);
        ::close(toChild[0]);
        m_release = toChild[1];
        // "<program pid> <folder>", or "- <folder>"
        std::string report;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(toParent[0], buffer, sizeof buffer)) > 0)
            report.append(buffer, static_cast<std::size_t>(n));
        ::close(toParent[0]);
        const auto blank = report.find(' ');
        if (blank != std::string::npos) {
            if (report[0] != '-')
                m_program = static_cast<pid_t>(std::stol(report.substr(0, blank)));
            m_folder = report.substr(blank + 1);
        }
        m_running = ending == Ending::Running;
        if (!m_running)
            ::waitpid(m_pid, nullptr, 0);
    }
    ~OtherInstance()
    {
        if (m_running)
            (void)!::write(m_release, "x", 1); // it ends, cleaning up
        ::close(m_release);
        ::waitpid(m_pid, nullptr, 0);
        if (m_program > 0) {
            ::kill(m_program, SIGKILL);
            ::waitpid(m_program, nullptr, 0);
        }
    }
    OtherInstance(const OtherInstance&) = delete;
    OtherInstance& operator=(const OtherInstance&) = delete;

    // Its folder, "" when it made none.
    const std::string& folder() const { return m_folder; }

private:
    [[noreturn]] static void run(const std::string& shared, Ending ending, int report, int release)
    {
        try {
            const InstanceFolder folder(shared);
            writeResultFile(resultFilePathIn(folder.path()), "other\r\n");
            std::string text = "- " + folder.path();
            if (ending == Ending::CrashedLeavingAProgramRunning) {
                // A program it started, such as the browser's helper, outlives it. It says when it
                // runs: only then are the descriptors it must not keep surely closed.
                int ready[2];
                if (::pipe2(ready, O_CLOEXEC) != 0)
                    std::_Exit(2);
                posix_spawn_file_actions_t actions;
                posix_spawn_file_actions_init(&actions);
                posix_spawn_file_actions_adddup2(&actions, ready[1], 1);
                pid_t program;
                const char* argv[] = {"sh", "-c", "echo ready; exec sleep 60", nullptr};
                if (::posix_spawnp(&program, "sh", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
                    std::_Exit(2);
                ::close(ready[1]);
                char byte;
                (void)!::read(ready[0], &byte, 1);
                text = std::to_string(program) + " " + folder.path();
            }
            (void)!::write(report, text.data(), text.size());
            ::close(report);
            if (ending != Ending::Running)
                std::_Exit(0); // no destructors: the folder stays behind
            char byte;
            (void)!::read(release, &byte, 1);
        } catch (...) {
            std::_Exit(1);
        }
        std::_Exit(0);
    }

    bool m_running = false;
    pid_t m_pid = -1;
    pid_t m_program = -1;
    int m_release = -1;
    std::string m_folder;
};

class InstanceFolderTest : public ::testing::Test {
protected:
    TempFolder temp{"korvane-instances"};
    std::string shared = (temp.path() / "korvane").string();
};

} // namespace

TEST_F(InstanceFolderTest, eachInstanceWritesItsOwnFileAndRemovesOnlyItsOwn)
{
    auto first = std::make_unique<InstanceFolder>(shared);
    auto second = std::make_unique<InstanceFolder>(shared);
    ASSERT_NE(first->path(), second->path());
    for (const auto* folder : {first.get(), second.get()}) {
        EXPECT_EQ(fs::path(folder->path()).parent_path(), fs::path(shared));
        EXPECT_EQ(fs::status(folder->path()).permissions() & fs::perms::all, fs::perms::owner_all);
    }
    EXPECT_EQ(fs::status(shared).permissions() & fs::perms::all, fs::perms::owner_all);

    const std::string firstFile = resultFilePathIn(first->path());
    const std::string secondFile = resultFilePathIn(second->path());
    writeResultFile(firstFile, "first\r\n");
    writeResultFile(secondFile, "second\r\n");
    EXPECT_EQ(readBytes(firstFile), "first\r\n");

    first.reset();
    EXPECT_FALSE(fs::exists(fs::path(firstFile).parent_path()));
    EXPECT_EQ(readBytes(secondFile), "second\r\n");

    second.reset();
    EXPECT_FALSE(fs::exists(shared)); // left empty, it goes too
}

TEST_F(InstanceFolderTest, aStartRemovesTheLeftoversOfEndedInstancesOnly)
{
    // What is not an instance folder is never touched.
    fs::create_directories(fs::path(shared) / "notes");
    writeBytes(fs::path(shared) / "run-note.txt", "mine");
    const OtherInstance running(shared, OtherInstance::Ending::Running);
    const InstanceFolder sameProcess(shared);

    for (const auto ending : {OtherInstance::Ending::Crashed, OtherInstance::Ending::CrashedLeavingAProgramRunning}) {
        SCOPED_TRACE(static_cast<int>(ending));
        const OtherInstance ended(shared, ending);
        ASSERT_TRUE(fs::exists(resultFilePathIn(ended.folder()))) << ended.folder();

        const InstanceFolder starting(shared);

        EXPECT_FALSE(fs::exists(ended.folder()));
        EXPECT_EQ(readBytes(resultFilePathIn(running.folder())), "other\r\n");
        EXPECT_TRUE(fs::is_directory(sameProcess.path()));
        EXPECT_TRUE(fs::is_directory(starting.path()));
        EXPECT_TRUE(fs::is_directory(fs::path(shared) / "notes"));
        EXPECT_EQ(readBytes(fs::path(shared) / "run-note.txt"), "mine");
    }
}

TEST_F(InstanceFolderTest, refusesASharedFolderOthersCouldPlantIn)
{
    struct Case {
        const char* what;
        void (*plant)(const fs::path& shared, const fs::path& elsewhere);
    };
    const Case cases[] = {
        {"a link to a folder elsewhere",
         [](const fs::path& shared, const fs::path& elsewhere) {
             fs::create_directory(elsewhere);
             fs::create_directory_symlink(elsewhere, shared);
         }},
        {"a folder others can write to",
         [](const fs::path& shared, const fs::path&) {
             fs::create_directory(shared);
             fs::permissions(shared, fs::perms::all);
         }},
        {"a file", [](const fs::path& shared, const fs::path&) { writeBytes(shared, "x"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path elsewhere = temp.path() / "elsewhere";
        c.plant(shared, elsewhere);
        try {
            InstanceFolder folder(shared);
            ADD_FAILURE() << "made " << folder.path();
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create folder " + shared);
        }
        EXPECT_FALSE(fs::exists(elsewhere) && !fs::is_empty(elsewhere));
        fs::remove(shared);
        fs::remove_all(elsewhere);
    }
}
