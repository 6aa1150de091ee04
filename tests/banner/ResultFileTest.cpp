// The result file cases that hold on every system; ResultFilePosixTest.cpp and
// ResultFileWin32Test.cpp hold the ones that need the system's own means.
#include "TestFiles.h"

#include "banner/ResultFile.h"
#include "banner/ResultText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace korvane;
using namespace korvane::testing;
namespace fs = std::filesystem;

using ResultFileTest = ResultFileInFolder;

TEST(ResultText, textFormEndsEveryLineWithCrLf)
{
    // No lines give no bytes at all, not a lone CR LF.
    EXPECT_EQ(ResultText{}.textForm(), "");
    EXPECT_EQ(ResultText{{"a"}}.textForm(), "a\r\n");
    // The empty middle line gets its own ending too: 7 + 2 + 7 = 16 bytes.
    EXPECT_EQ((ResultText{{"first", "", "third"}}.textForm()), "first\r\n\r\nthird\r\n");
}

TEST_F(ResultFileTest, writesTheTextByteForByteAndTruncatesAnEarlierLongerOne)
{
    // This is 502 + 13 = 515 bytes, far more than the next text, so any tail left by the second
    // write would show.
    const std::string longer = ResultText{{std::string(500, 'x'), "second line"}}.textForm();
    writeResultFile(path, longer);
    EXPECT_EQ(readBytes(path), longer);

    const std::string shorter = ResultText{{"<a href=\"Введите\">"}}.textForm();
    writeResultFile(path, shorter);
    EXPECT_EQ(readBytes(path), shorter);
    // Both sizes count bytes, not letters: each Cyrillic letter takes two in UTF-8.
    EXPECT_EQ(fs::file_size(path), shorter.size());

    // Empty text is a valid result: it leaves a file of zero bytes rather than no file.
    writeResultFile(path, "");
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"result.html"});
}

// The obstacles take turns in one folder, so each is removed before the next is set up. Since
// failureOf gives "" on success, comparing its result with the message also proves that the write
// failed.
TEST_F(ResultFileTest, refusesWhatItMustNotWriteOverAndLeavesItAsItWas)
{
    // A folder at the path.
    fs::create_directory(path);
    EXPECT_EQ(failureOf(path, "new\r\n"), "Cannot create file " + path);
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"result.html"}); // no temporary file left
    fs::remove(path);

    // A read-only file: refused even for root, as a read-only file is elsewhere.
    writeBytes(path, "earlier\r\n");
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(failureOf(path, "new\r\n"), "Cannot create file " + path);
    EXPECT_EQ(readBytes(path), "earlier\r\n");
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"result.html"});
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add); // Windows removes no read-only file
    fs::remove(path);

    // A folder that does not exist.
    const std::string missing = resultFilePathIn((folder / "missing").string());
    EXPECT_EQ(failureOf(missing, "new\r\n"), "Cannot create file " + missing);
    EXPECT_FALSE(fs::exists(missing));
    // An empty folder here also shows that the write did not create the missing parent.
    EXPECT_TRUE(namesIn(folder).empty());
}

TEST_F(ResultFileTest, aHardLinkAtThePathIsReplacedAndTheOtherNameKeepsItsBytes)
{
    const fs::path other = folder / "other.txt";
    writeBytes(other, "precious");
    // Both names now lead to the same file, with a link count of 2. Writing into it in place would
    // change the bytes seen through the other name as well.
    fs::create_hard_link(other, path);
    writeResultFile(path, "new\r\n");
    EXPECT_EQ(readBytes(path), "new\r\n");
    EXPECT_EQ(readBytes(other), "precious");
    // The count drops from 2 to 1 because the path now names a new file.
    EXPECT_EQ(fs::hard_link_count(other), 1u);
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"other.txt", "result.html"}));
}

// The calls need no check around them: an exception that got out of deleteResultFile would fail
// the test.
TEST_F(ResultFileTest, deletionIsSilentWhateverHappens)
{
    writeResultFile(path, "x\r\n");
    deleteResultFile(path);
    EXPECT_FALSE(fs::exists(path));

    deleteResultFile(path); // already gone

    // The folder is empty, so a deletion that also takes empty folders, as fs::remove does, would
    // succeed and fail the last check.
    fs::create_directory(path); // cannot be removed as a file
    deleteResultFile(path);
    EXPECT_TRUE(fs::is_directory(path));
}

TEST(ResultFilePath, isResultHtmlInTheGivenFolder)
{
#if defined(_WIN32)
    EXPECT_EQ(resultFilePathIn("C:\\Users\\Ана\\Temp\\korvane\\run-a1"),
              "C:\\Users\\Ана\\Temp\\korvane\\run-a1\\result.html");
    EXPECT_EQ(resultFilePathIn("C:\\Temp\\"), "C:\\Temp\\result.html");
#else
    EXPECT_EQ(resultFilePathIn("/run/user/1000"), "/run/user/1000/result.html");
    // A separator already at the end of the folder is not doubled.
    EXPECT_EQ(resultFilePathIn("/run/user/1000/"), "/run/user/1000/result.html");
#endif
}
