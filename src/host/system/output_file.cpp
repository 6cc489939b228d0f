#include "host/system/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>

#include "host/system/end_signals.h"
#include "host/system/printable_text.h"
#include "temporary_files.h"

namespace vexil::host {

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;
// "." before the name, ".XXXXXX.part" after it.
constexpr std::size_t kTemporaryExtra = 1 + 7 + 5;

struct SplitPath {
    std::string folder;
    std::string name;
};

SplitPath split(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool namesAFolder(const std::string& name) { return name.empty() || name == "." || name == ".."; }

const char* kFileExists = "the file exists (--force replaces it)";
const char* kLinkExists = "a symbolic link stands there (--force replaces the link, never what it points to)";
const char* kNotAFile = "that is a device, pipe or socket, not a file (outputs are written as plain files only)";

// Why whatever stands at the name (seen by lstat) may not be replaced, or
// nullptr when it may.
const char* refusal(const struct stat& info, bool force) {
    if (S_ISDIR(info.st_mode)) return "that is a folder";
    if (S_ISLNK(info.st_mode)) return force ? nullptr : kLinkExists;
    if (S_ISREG(info.st_mode)) return force ? nullptr : kFileExists;
    return kNotAFile;
}

std::string randomLetters() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::random_device source;
    std::string out;
    for (int i = 0; i < 6; ++i) out.push_back(kLetters[source() % (sizeof kLetters - 1)]);
    return out;
}

// The folder, for the *at calls only.
int openFolder(const std::string& path) {
#if defined(O_PATH) && !defined(__EMSCRIPTEN__)  // the web page's file system opens folders plainly
    return open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
    return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
}

// Swaps two names at once, or false where the system cannot (errno set).
bool exchangeNames(int folder, const char* a, const char* b) {
#ifdef RENAME_EXCHANGE
    return renameat2(folder, a, folder, b, RENAME_EXCHANGE) == 0;
#else
    (void)folder, (void)a, (void)b;
    errno = ENOSYS;
    return false;
#endif
}

// Renames unless the new name is taken (EEXIST), or false with errno.
bool renameKeeping(int folder, const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
    if (renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // A file system without that rename: a link keeps an existing name too.
    if (linkat(folder, from, folder, to, 0) == 0) {
        unlinkat(folder, from, 0);
        return true;
    }
    if (errno == EEXIST) return false;
    // Nor links (a file system in memory): the name was free a moment ago.
    struct stat info {};
    if (fstatat(folder, to, &info, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return renameat(folder, from, folder, to) == 0;
}

}  // namespace

OutputError::OutputError(const std::string& path, const std::string& reason)
    : std::runtime_error(printable(path) + ": " + reason) {}

void refuseUnfitName(const std::string& path, bool force) {
    if (path.empty()) throw OutputError(path, "no file name");
    if (namesAFolder(split(path).name)) throw OutputError(path, "that is a folder, not a file name");
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0) {
        if (const char* why = refusal(info, force)) throw OutputError(path, why);
    } else if (errno != ENOENT) {
        throw OutputError(path, std::strerror(errno));
    }
}

void refuseSharedNames(const std::vector<NamedOutput>& outputs) {
    std::map<std::string, const NamedOutput*> seen;
    for (const NamedOutput& output : outputs) {
        if (output.path.empty()) continue;
        const SplitPath parts = split(output.path);
        // The folder by its identity, so that "./a", "a" and "../here/a" meet.
        std::string key;
        struct stat folder {};
        if (stat(parts.folder.c_str(), &folder) == 0) {
            key = std::to_string(folder.st_dev) + ":" + std::to_string(folder.st_ino);
        } else {
            key = "?" + parts.folder;
        }
        key += "/" + parts.name;
        const auto [at, fresh] = seen.emplace(key, &output);
        if (!fresh) {
            throw std::runtime_error(at->second->option + " and " + output.option + " name the same file '" +
                                     printable(output.path) + "'");
        }
    }
}

OutputFile::OutputFile(std::string path, bool force) : path_(std::move(path)), force_(force) {
    refuseUnfitName(path_, force_);
    SplitPath parts = split(path_);
    folderPath_ = parts.folder;
    name_ = parts.name;
    folder_ = openFolder(folderPath_);
    if (folder_ < 0) fail(errno);
    // Hidden and marked, and cut short when the name leaves no room for the marks.
    std::string stem = name_.substr(0, std::min<std::size_t>(name_.size(), NAME_MAX - kTemporaryExtra));
    {
        // A second end signal between the create and the note would leave
        // the file behind: it waits until the file is noted.
        const EndSignalsDeferred whole;
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            temporary_ = "." + stem + "." + randomLetters() + ".part";
            fd_ = openat(folder_, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST) fail(errno);
        }
        if (fd_ < 0) fail(EEXIST);
        slot_ = rememberTemporaryFile(folder_, temporary_.c_str());
    }
    buffer_.reserve(kBufferBytes);
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!done_ && folder_ >= 0) {
        if (published_) withdraw();
        unlinkat(folder_, temporary_.c_str(), 0);
    }
    forgetTemporaryFile(slot_);
    if (folder_ >= 0) ::close(folder_);
}

void OutputFile::fail(int error) { throw OutputError(path_, std::strerror(error)); }

namespace {

// The whole of it, or errno.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size, std::int64_t offset) {
    while (size > 0) {
        const ssize_t wrote = offset < 0 ? ::write(fd, data, size) : ::pwrite(fd, data, size, offset);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) return false;
        if (wrote == 0) {
            errno = ENOSPC;
            return false;
        }
        data += wrote;
        size -= static_cast<std::size_t>(wrote);
        if (offset >= 0) offset += wrote;
    }
    return true;
}

}  // namespace

void OutputFile::flush() {
    if (buffer_.empty()) return;
    const bool ok = writeAll(fd_, buffer_.data(), buffer_.size(), -1);
    buffer_.clear();
    if (!ok) fail(errno);
}

void OutputFile::write(const void* data, std::size_t size) {
    if (fd_ < 0) fail(EBADF);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (buffer_.size() + size > kBufferBytes) flush();
    if (size >= kBufferBytes) {
        if (!writeAll(fd_, bytes, size, -1)) fail(errno);
        return;
    }
    buffer_.insert(buffer_.end(), bytes, bytes + size);
}

void OutputFile::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
    if (fd_ < 0) fail(EBADF);
    flush();
    if (!writeAll(fd_, static_cast<const std::uint8_t*>(data), size, static_cast<std::int64_t>(offset))) fail(errno);
}

void OutputFile::close() {
    if (fd_ < 0) return;
    flush();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(errno);
}

std::string OutputFile::handOver() {
    close();
    const std::string inFolder = folderPath_ + "/" + temporary_;
    if (inFolder.size() < PATH_MAX) return inFolder;
    // Too long a path for open(): the same file through the folder's descriptor.
    return "/proc/self/fd/" + std::to_string(folder_) + "/" + temporary_;
}

void OutputFile::prepare() {
    close();
    // The bytes reach the disk before the name does, so a crash just after
    // the rename cannot leave an empty file where the old one stood. Through
    // a fresh descriptor: a library may have written it under handOver's name.
    const int written = openat(folder_, temporary_.c_str(), O_RDONLY | O_CLOEXEC);
    if (written < 0) fail(errno);
    // A file replaced keeps its permissions, and its owner where this
    // process may give it (as root, say); a link replaced has none to keep.
    struct stat old {};
    if (fstatat(folder_, name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)) {
        if (fchown(written, old.st_uid, old.st_gid) != 0) {
            // Not ours to give: the group at least, where we are in it.
            (void)!fchown(written, static_cast<uid_t>(-1), old.st_gid);
        }
        (void)!fchmod(written, old.st_mode & 0777);
    }
    const int synced = fsync(written) == 0 ? 0 : errno;
    ::close(written);
    if (synced != 0) fail(synced);
}

void OutputFile::publish() {
    struct stat info {};
    const bool there = fstatat(folder_, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (there) {
        if (const char* why = refusal(info, force_)) throw OutputError(path_, why);
        // Swapped, the old file stays at hand until every output is in place.
        if (exchangeNames(folder_, temporary_.c_str(), name_.c_str())) {
            exchanged_ = true;
        } else if ((errno != EINVAL && errno != ENOSYS) || renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
            fail(errno);
        }
    } else if (!renameKeeping(folder_, temporary_.c_str(), name_.c_str())) {
        if (errno == EEXIST) throw OutputError(path_, force_ ? "something else appeared there meanwhile" : kFileExists);
        fail(errno);
    }
    published_ = true;
}

void OutputFile::withdraw() {
    if (!published_) return;
    if (exchanged_) {
        exchangeNames(folder_, temporary_.c_str(), name_.c_str());
    } else {
        renameat(folder_, name_.c_str(), folder_, temporary_.c_str());
    }
    published_ = exchanged_ = false;
}

void OutputFile::settle() {
    if (exchanged_) unlinkat(folder_, temporary_.c_str(), 0);
    forgetTemporaryFile(slot_);
    slot_ = -1;
    done_ = true;
}

void OutputFile::commit() { commitTogether({this}); }

namespace {
CommitHookForTests commitHook = nullptr;
}  // namespace

void setCommitHookForTests(CommitHookForTests hook) { commitHook = hook; }

void commitTogether(const std::vector<OutputFile*>& files) {
    std::vector<OutputFile*> all;
    for (OutputFile* file : files) {
        if (file) all.push_back(file);
    }
    // The slow part first, while a second signal may still end the run with
    // every old file in place.
    for (OutputFile* file : all) file->prepare();
    if (commitHook) commitHook(0);
    // From the first swap on, all of them or none: the end at once waits.
    holdEndAtOnce();
    std::vector<OutputFile*> published;
    try {
        for (OutputFile* file : all) {
            file->publish();
            published.push_back(file);
            if (commitHook) commitHook(published.size());
        }
    } catch (...) {
        for (auto it = published.rbegin(); it != published.rend(); ++it) (*it)->withdraw();
        releaseEndAtOnce();
        throw;
    }
    for (OutputFile* file : published) file->settle();
    releaseEndAtOnce();
}

}  // namespace vexil::host
