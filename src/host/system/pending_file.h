#pragma once
// A file that appears under its name only once it is complete: it is written
// under a temporary name in the same folder and renamed at the end, and the
// temporary file goes away if the end never comes.
#include <string>

namespace vexil::host {

class PendingFile {
public:
    // Makes the temporary file. Throws std::runtime_error, naming `target`,
    // when the folder is not there or not writable, when `target` is a folder,
    // or when it exists and `replace` is false.
    PendingFile(std::string target, bool replace);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const std::string& temporaryPath() const { return temporary_; }
    const std::string& target() const { return target_; }

    // Renames the temporary file to the target. Throws std::runtime_error
    // (and removes the temporary file) when that fails, or when the target
    // appeared meanwhile and `replace` is false.
    void commit();

private:
    std::string target_;
    std::string temporary_;
    bool replace_;
    bool committed_ = false;
};

}  // namespace vexil::host
