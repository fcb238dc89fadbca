#pragma once

#include <string>
#include <string_view>

namespace tvx {

// What WriteFileAtomically may do when no new file can be made beside the
// target (a folder that takes no new file, while the file itself is writable).
enum class WriteFallback {
    None,    // fail; the target is untouched
    InPlace, // write over the existing file and flush it
};

// The name that stands for this process's standard output as a writer's
// target: the bytes go to file descriptor 1 as it stands (a terminal, a pipe,
// a file opened for appending), which is never reopened, replaced or closed.
inline constexpr const char* kStandardOutputPath = "/dev/stdout";

// How a target is named in messages: "standard output" for
// kStandardOutputPath, else the path itself.
std::string outputTargetName(const std::string& path);

// A target that is written in place: standard output, or a path that names
// (through any symbolic links) a character or block device, a FIFO or a
// socket. Regular files, folders and names not yet taken are written through
// a temporary file instead.
bool isWrittenInPlace(const std::string& path);

// What openInPlaceTarget returns for a target to write through a temporary file.
inline constexpr int kWriteThroughTemporaryFile = -2;

// Opens a target that is written in place: STDOUT_FILENO for standard output
// (owned false: the caller must not close it), else the device, FIFO or
// socket the path names, opened for writing without truncation (owned true;
// a FIFO waits here for its reader). kWriteThroughTemporaryFile when the path
// names a regular file, a folder or nothing; -1 with errno set when the node
// cannot be opened.
int openInPlaceTarget(const std::string& path, bool& owned);

// Ends the writing of a target opened by openInPlaceTarget: asks a device to
// write its data back where it can, and closes an owned descriptor. False
// with errno set when either fails.
bool finishInPlaceTarget(int fd, bool owned);

// Writes bytes to a temporary file in the target's folder and renames it over
// the target, so a failure never leaves a half-written file. A symbolic link
// is followed: the file it names is replaced and the link stays. A replaced
// file keeps its mode and group. On failure the temporary file is removed and
// error says why; the target is untouched unless fallback is InPlace.
// A target that is not a regular file (see isWrittenInPlace) is written in
// place instead, and stays what it is.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr,
                         WriteFallback fallback = WriteFallback::None);

// A new file for writing beside target, to replace it when complete. Where
// the file system allows, the file has no name until replaceTargetWith gives
// it the target's (O_TMPFILE), so a process killed while writing leaves no
// temporary file behind; elsewhere it is named target + ".tmpXXXXXX" and
// tempName receives the name. mode is the new file's mode before the umask.
// -1 with errno set when no file can be made there.
int createFileBeside(const std::string& target, std::string& tempName, unsigned mode = 0666);
// Puts the written file (fd and tempName from createFileBeside, fd still
// open) in target's place in one step; false with errno set, the target then
// untouched. A named temporary file is gone either way on success.
bool replaceTargetWith(int fd, const std::string& tempName, const std::string& target);

// Writes all of bytes to fd, going on after interrupted and short writes;
// false when a write fails.
bool writeAll(int fd, std::string_view bytes);

// Reads a whole file; false when it cannot be read.
bool readWholeFile(const std::string& path, std::string& bytes);

} // namespace tvx

namespace tvx {

// The path of the file named name in folder, found whatever the case of its
// letters (031524S7.ADT and 031524s7.adt alike); empty when there is none.
// An exact match wins.
std::string findFileNoCase(const std::string& folder, const std::string& name);

// folder with a trailing separator, unless it is empty or already ends in one.
std::string withTrailingSeparator(const std::string& folder);

} // namespace tvx

namespace tvx {

// Closes a file descriptor on every path.
class FileDescriptorCloser final {
public:
    explicit FileDescriptorCloser(int fd) : m_fd(fd) {}
    ~FileDescriptorCloser() { close(); }
    FileDescriptorCloser(const FileDescriptorCloser&) = delete;
    FileDescriptorCloser& operator=(const FileDescriptorCloser&) = delete;
    int get() const { return m_fd; }
    // The result of close(2); 0 when already closed.
    int close();
    void reset(int fd);

private:
    int m_fd;
};

// What a file system node is, for messages about files that cannot be read
// as data: "a folder", "a FIFO", "a character device", "a block device",
// "a socket", "a symbolic link", "a special file".
std::string fileKindText(unsigned mode);

// Opens a regular file for reading (others may go on reading and writing it)
// and gives its size. -1 when it cannot be opened or is not a regular file;
// in the second case notRegular (when given) says what it is instead
// ("a FIFO, not a regular file"), else it is left empty. A FIFO or a device
// is never waited on.
int openForReading(const std::string& path, long long& size, std::string* notRegular = nullptr);

} // namespace tvx
