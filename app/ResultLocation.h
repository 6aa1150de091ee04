#pragma once

#include <memory>
#include <string>

namespace korvane {

class InstanceFolder;

// Where the result file lives while this instance runs: C:\result.html on Windows; elsewhere
// result.html in a folder of this instance's own inside the user's private runtime folder, which
// no other local user can plant a link in, and where no other running instance writes. The folder
// goes when this object does.
class ResultLocation {
public:
    // Throws std::runtime_error when the instance's folder cannot be made.
    ResultLocation();
    ~ResultLocation();
    ResultLocation(const ResultLocation&) = delete;
    ResultLocation& operator=(const ResultLocation&) = delete;

    const std::string& resultFilePath() const { return m_path; }

private:
#if !defined(_WIN32)
    std::unique_ptr<InstanceFolder> m_folder;
#endif
    std::string m_path;
};

} // namespace korvane
