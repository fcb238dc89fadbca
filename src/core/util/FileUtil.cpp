#include "core/util/FileUtil.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tvx {

namespace {

bool fail(std::string* error, const std::string& what)
{
    if (error)
        *error = what + ": " + std::strerror(errno);
    return false;
}

// The file a path names, symbolic links followed, so that a link keeps
// pointing at the file it names and the temporary file is made beside the
// real one. A dangling link names the file it would point at.
std::string resolveLinks(const std::string& path)
{
    namespace fs = std::filesystem;
    fs::path current(path);
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(current, ec)) || ec)
            return current.string();
        const fs::path target = fs::read_symlink(current, ec);
        if (ec)
            return current.string();
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return current.string();
}

// Writes over the existing file itself: for a folder that takes no new file
// while the file is writable. Not atomic, so only the fallback.
bool writeInPlace(const std::string& path, std::string_view bytes, std::string* error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(error, "cannot write " + path);
    if (!writeAll(fd, bytes) || ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd) != 0) {
        fail(error, "cannot write " + path);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0)
        return fail(error, "cannot write " + path);
    return true;
}

// Writes the whole of bytes to a target written in place.
bool writeTargetInPlace(int fd, bool owned, const std::string& path, std::string_view bytes, std::string* error)
{
    const std::string name = outputTargetName(path);
    if (!writeAll(fd, bytes)) {
        fail(error, "cannot write " + name);
        if (owned)
            ::close(fd);
        return false;
    }
    if (!finishInPlaceTarget(fd, owned))
        return fail(error, "cannot write " + name);
    return true;
}

} // namespace

std::string outputTargetName(const std::string& path)
{
    return path == kStandardOutputPath ? std::string("standard output") : path;
}

bool isWrittenInPlace(const std::string& path)
{
    if (path == kStandardOutputPath)
        return true;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

int openInPlaceTarget(const std::string& path, bool& owned)
{
    owned = false;
    if (path == kStandardOutputPath)
        return STDOUT_FILENO;
    if (!isWrittenInPlace(path))
        return kWriteThroughTemporaryFile;
    // No O_TRUNC: a device or FIFO has nothing to cut, and a regular file put
    // in the node's place meanwhile must not be cut either.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISREG(st.st_mode)) {
        // Replaced by a regular file since it was looked at: write that the usual way.
        ::close(fd);
        return kWriteThroughTemporaryFile;
    }
    owned = true;
    return fd;
}

bool finishInPlaceTarget(int fd, bool owned)
{
    if (!owned)
        return true; // standard output: its writes were checked, its close is the process's
    // A FIFO, a terminal or /dev/null cannot sync; a disk device can.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) {
        const int e = errno;
        ::close(fd);
        errno = e;
        return false;
    }
    return ::close(fd) == 0;
}

int createFileBeside(const std::string& target, std::string& tempName, unsigned mode)
{
    tempName.clear();
    namespace fs = std::filesystem;
    const fs::path parent = fs::path(target).parent_path();
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    // An unnamed file is only of use when /proc can give it a name later.
    static const bool procFds = ::access("/proc/self/fd", X_OK) == 0;
    if (procFds) {
        const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd >= 0)
            return fd;
        // A file system without unnamed files: a named one instead.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return -1;
    }
    std::string pattern = target + ".tmpXXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return -1;
    // mkstemp makes the file for the owner only; give it the mode asked for.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, static_cast<mode_t>(mode) & ~mask);
    tempName = name.data();
    return fd;
}

bool replaceTargetWith(int fd, const std::string& tempName, const std::string& target)
{
    if (!tempName.empty())
        return ::rename(tempName.c_str(), target.c_str()) == 0;
    // The unnamed file gets a name of its own beside the target, then takes
    // the target's in one rename; only a kill between the two leaves a file.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        if (::rename(name.c_str(), target.c_str()) != 0) {
            const int e = errno;
            ::unlink(name.c_str());
            errno = e;
            return false;
        }
        return true;
    }
    errno = EEXIST;
    return false;
}

bool writeAll(int fd, std::string_view bytes)
{
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error, WriteFallback fallback)
{
    bool owned = false;
    if (const int fd = openInPlaceTarget(path, owned); fd != kWriteThroughTemporaryFile) {
        if (fd < 0)
            return fail(error, "cannot open " + outputTargetName(path));
        return writeTargetInPlace(fd, owned, path, bytes, error);
    }
    const std::string target = resolveLinks(path);
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    const bool mayWriteInPlace = fallback == WriteFallback::InPlace && exists;

    std::string tempName;
    const int fd = createFileBeside(target, tempName);
    if (fd < 0) {
        if (mayWriteInPlace)
            return writeInPlace(target, bytes, error);
        return fail(error, "cannot create a temporary file beside " + target);
    }
    const auto dropTemp = [&] {
        if (!tempName.empty())
            ::unlink(tempName.c_str());
    };
    if (exists) {
        // The new file takes the old one's mode and group (and owner, where
        // this process may give it).
        ::fchmod(fd, existing.st_mode & 07777);
        // Where this user is not in the file's group, the new file keeps the user's.
        [[maybe_unused]] const int kept =
            ::fchown(fd, ::geteuid() == 0 ? existing.st_uid : static_cast<uid_t>(-1), existing.st_gid);
    }

    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        fail(error, "cannot write " + target);
        ::close(fd);
        dropTemp();
        return false;
    }
    if (!replaceTargetWith(fd, tempName, target)) {
        fail(error, "cannot replace " + target);
        ::close(fd);
        dropTemp();
        return mayWriteInPlace && writeInPlace(target, bytes, error);
    }
    if (::close(fd) != 0)
        return fail(error, "cannot write " + target);
    return true;
}

bool readWholeFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace tvx

namespace tvx {

namespace {

bool sameNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

std::string findFileNoCase(const std::string& folder, const std::string& name)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
    const fs::path exact = dir / name;
    if (fs::is_regular_file(exact, ec))
        return (folder.empty() ? fs::path(name) : exact).string();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (sameNoCase(candidate, name) && it->is_regular_file(ec))
            return (folder.empty() ? fs::path(candidate) : dir / candidate).string();
    }
    return {};
}

std::string withTrailingSeparator(const std::string& folder)
{
    if (folder.empty() || folder.back() == '/')
        return folder;
    return folder + "/";
}

} // namespace tvx

namespace tvx {

int FileDescriptorCloser::close()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd >= 0 ? ::close(fd) : 0;
}

void FileDescriptorCloser::reset(int fd)
{
    close();
    m_fd = fd;
}

std::string fileKindText(unsigned mode)
{
    const auto type = static_cast<mode_t>(mode) & S_IFMT;
    switch (type) {
    case S_IFDIR: return "a folder";
    case S_IFIFO: return "a FIFO";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    case S_IFSOCK: return "a socket";
    case S_IFLNK: return "a symbolic link";
    default: return "a special file";
    }
}

int openForReading(const std::string& path, long long& size, std::string* notRegular)
{
    size = 0;
    if (notRegular)
        notRegular->clear();
    // O_NONBLOCK: opening a FIFO without a writer, or some devices, would
    // otherwise wait for ever. It changes nothing for a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (notRegular && st.st_mode != 0)
            *notRegular = fileKindText(st.st_mode) + ", not a regular file";
        ::close(fd);
        return -1;
    }
    size = static_cast<long long>(st.st_size);
    return fd;
}

} // namespace tvx
