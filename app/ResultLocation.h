#pragma once

#include <memory>
#include <string>

namespace korvane {

class InstanceFolder;

// Where the result file lives while this instance runs: result.html in a folder of this instance's
// own inside the user's private folder (the runtime folder on POSIX systems; on Windows the user's
// temporary folder, where a program without elevation may write, unlike the root of C:), which no
// other local user can plant a link in, and where no other running instance writes. The folder goes
// when this object does. The path is UTF-8 on Windows and the locale's bytes elsewhere.
class ResultLocation {
public:
    // Throws std::runtime_error when the instance's folder cannot be made.
    ResultLocation();
    ~ResultLocation();
    ResultLocation(const ResultLocation&) = delete;
    ResultLocation& operator=(const ResultLocation&) = delete;

    const std::string& resultFilePath() const { return m_path; }

private:
    std::unique_ptr<InstanceFolder> m_folder;
    std::string m_path;
};

} // namespace korvane
