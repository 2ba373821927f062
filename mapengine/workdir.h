#pragma once
#include <string>

// Makes the program folder (or a sub-folder of it) the current folder for one
// scope; the destructor makes the saved folder current again, whether or not
// the switch succeeded.
class CWorkDir {
public:
    explicit CWorkDir(const std::string& sub = {});
    ~CWorkDir();
    CWorkDir(const CWorkDir&) = delete;
    CWorkDir& operator=(const CWorkDir&) = delete;

    // The folder switched to (it may not exist).
    const std::string& Folder() const { return folder_; }
    bool Switched() const { return switched_; }

private:
    std::string saved_;
    std::string folder_;
    bool switched_ = false;
};
