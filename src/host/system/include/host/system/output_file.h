#pragma once
// The one way every output of this program is written (a trace, a dump, a
// WAV, a screenshot, a video, a picture of the desktop's screen): under a
// temporary name in the same folder, renamed into place only once complete
// and on the disk.
// Whatever stands at the name is refused up front unless `force` is given,
// and even then only a plain file or a symbolic link is replaced (the link
// itself, never what it points to); a folder, device, pipe or socket never
// is. Nothing at the name is touched when the run fails.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace vexil::host {

// A refused name or a failed write: "NAME: reason", NAME made printable.
class OutputError : public std::runtime_error {
public:
    OutputError(const std::string& path, const std::string& reason);
};

// Throws OutputError when the name may not be written: something that is not
// a file stands there, or a file or link does and `force` is false.
void refuseUnfitName(const std::string& path, bool force);

// One output of a run and the option that names it.
struct NamedOutput {
    std::string option;  // "--wav"
    std::string path;
};

// Throws std::runtime_error when two of them name the same file: the same
// name in the same folder, however the folder is spelled.
void refuseSharedNames(const std::vector<NamedOutput>& outputs);

class OutputFile {
public:
    // Makes the temporary file; throws OutputError (see refuseUnfitName, and
    // when the folder is missing or cannot be written).
    OutputFile(std::string path, bool force);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& path() const { return path_; }

    // Buffered; throws OutputError with the reason (a full disk, say).
    void write(const void* data, std::size_t size);
    void write(std::span<const std::uint8_t> bytes) { write(bytes.data(), bytes.size()); }
    // Writes at a place already written (a header completed at the end).
    void writeAt(std::uint64_t offset, const void* data, std::size_t size);
    // Writes out what is buffered and closes; throws OutputError.
    void close();

    // For a library that opens files by name: closes this side and gives a
    // name under which the temporary file can be opened and written.
    std::string handOver();

    // Renames the complete file into place; throws OutputError. Unless
    // `force`, a file that turned up at the name meanwhile stays.
    void commit();

private:
    friend void commitTogether(const std::vector<OutputFile*>& files);
    void prepare();   // closed and on the disk, with the replaced file's mode
    void publish();   // renamed into place, the old file (if any) kept aside
    void withdraw();  // undoes publish
    void settle();    // the old file goes
    void flush();
    [[noreturn]] void fail(int error);

    std::string path_;
    std::string name_;       // in the folder
    std::string temporary_;  // in the folder
    std::string folderPath_;
    bool force_;
    int folder_ = -1;  // the folder, for the *at calls: long paths stay usable
    int fd_ = -1;
    int slot_ = -1;
    bool published_ = false;
    bool exchanged_ = false;  // publish swapped with an old file, now under the temporary name
    bool done_ = false;
    std::vector<std::uint8_t> buffer_;
};

// Commits every file, or none: when one rename fails, those done are undone,
// and a second end signal (see end_signals.h) waits from the first rename
// until all are done or undone. Null entries are skipped. A file replaced
// keeps its mode, and its owner where the process may set it. Throws
// OutputError.
void commitTogether(const std::vector<OutputFile*>& files);

// For tests: called by commitTogether with the number of files in place,
// once with 0 when every file is on the disk and none yet renamed (a second
// end signal still ends the run at once then), and after each rename.
using CommitHookForTests = void (*)(std::size_t filesInPlace);
void setCommitHookForTests(CommitHookForTests hook);

}  // namespace vexil::host
