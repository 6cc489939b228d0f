#include "host/system/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace vexil::host {

namespace {

std::runtime_error fileError(const std::string& path, const std::string& reason) {
    return std::runtime_error("cannot write '" + path + "': " + reason);
}

// Renames without replacing: a file that turned up under the name meanwhile
// stays. Falls back to a hard link where the file system has no such rename.
int renameKeepingTarget(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE  // Linux's; elsewhere (emscripten) the hard link alone
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
    if (link(from.c_str(), to.c_str()) != 0) return -1;
    std::remove(from.c_str());
    return 0;
}

}  // namespace

PendingFile::PendingFile(std::string target, bool replace) : target_(std::move(target)), replace_(replace) {
    if (target_.empty() || target_.back() == '/') throw fileError(target_, "that is a folder, not a file name");
    struct stat info {};
    if (stat(target_.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) throw fileError(target_, "that is a folder");
        if (!replace_) throw fileError(target_, "the file exists (--force replaces it)");
    }
    // Hidden and marked, in the same folder so that the rename cannot cross
    // file systems.
    const std::size_t nameStart = target_.rfind('/') == std::string::npos ? 0 : target_.rfind('/') + 1;
    const std::string pattern = target_.substr(0, nameStart) + "." + target_.substr(nameStart) + ".XXXXXX.part";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemps(buffer.data(), 5);
    if (fd < 0) throw fileError(target_, std::strerror(errno));
    // mkstemp makes the file private; the finished file gets the usual mode.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    temporary_ = buffer.data();
}

PendingFile::~PendingFile() {
    if (!committed_) std::remove(temporary_.c_str());
}

void PendingFile::commit() {
    const int renamed =
        replace_ ? std::rename(temporary_.c_str(), target_.c_str()) : renameKeepingTarget(temporary_, target_);
    if (renamed != 0) {
        const int error = errno;
        throw fileError(target_, error == EEXIST ? "the file exists (--force replaces it)" : std::strerror(error));
    }
    committed_ = true;
}

}  // namespace vexil::host
