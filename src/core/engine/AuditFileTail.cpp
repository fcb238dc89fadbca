#include "core/engine/AuditFileTail.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/util/FileUtil.h"

namespace tvx {

namespace {

struct OpenedFile {
    int Fd = -1;
    int64_t Size = 0;
    uint64_t Device = 0;
    uint64_t Inode = 0;
};

enum class OpenResult { Opened, Removed, Failed };

// Gone, or something that is not a regular file in its place: a folder, a
// FIFO (never opened, as it would wait for a writer), a device, a socket, a
// dangling link or a link loop.
OpenResult removed(const std::string& fileName, std::string& message)
{
    message = auditFileRemovedText(fileName);
    return OpenResult::Removed;
}

OpenResult unableToOpen(const std::string& fileName, std::string& message)
{
    message = kMsgUnableToOpenFile + fileName + " (" + std::strerror(errno) + ")";
    return OpenResult::Failed;
}

bool errorMeansRemoved(int error)
{
    return error == ENOENT || error == ENOTDIR || error == ELOOP;
}

OpenResult openFile(const std::string& fileName, OpenedFile& file, std::string& message)
{
    struct stat st{};
    if (::stat(fileName.c_str(), &st) != 0) {
        if (errorMeansRemoved(errno))
            return removed(fileName, message);
        return unableToOpen(fileName, message);
    }
    if (!S_ISREG(st.st_mode))
        return removed(fileName, message);
    // Non-blocking, for something put in the file's place since the look.
    file.Fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file.Fd < 0) {
        if (errorMeansRemoved(errno))
            return removed(fileName, message);
        return unableToOpen(fileName, message);
    }
    if (::fstat(file.Fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(file.Fd);
        file.Fd = -1;
        return removed(fileName, message);
    }
    file.Size = static_cast<int64_t>(st.st_size);
    file.Device = static_cast<uint64_t>(st.st_dev);
    file.Inode = static_cast<uint64_t>(st.st_ino);
    return OpenResult::Opened;
}

// Reads the bytes from offset to size; fewer when the file ends earlier.
bool readFrom(int fd, int64_t offset, int64_t size, std::vector<uint8_t>& bytes, std::string& message)
{
    bytes.resize(static_cast<std::size_t>(size - offset));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            message = std::strerror(errno);
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return true;
}

// The bytes of a file from an offset on, a block at a time.
class FileRangeSource final : public AuditByteSource {
public:
    FileRangeSource(int fd, int64_t offset, int64_t length) : m_fd(fd), m_position(offset), m_left(length) {}

    bool next(const uint8_t*& begin, const uint8_t*& end) override
    {
        if (m_left <= 0)
            return false;
        const auto want = static_cast<std::size_t>(std::min<int64_t>(m_left, kBlock));
        m_buffer.resize(want);
        ssize_t got;
        do {
            got = ::pread(m_fd, m_buffer.data(), want, static_cast<off_t>(m_position));
        } while (got < 0 && errno == EINTR);
        if (got < 0)
            throw std::runtime_error(std::strerror(errno));
        if (got == 0) { // cut shorter since the look: its end is here
            m_left = 0;
            return false;
        }
        m_position += got;
        m_left -= got;
        begin = m_buffer.data();
        end = begin + got;
        return true;
    }

private:
    static constexpr int64_t kBlock = int64_t(1) << 20;
    int m_fd;
    int64_t m_position;
    int64_t m_left;
    std::vector<uint8_t> m_buffer;
};

// The whole records of length bytes from offset on.
bool readRecords(int fd, int64_t offset, int64_t length, const std::string& fileName, AuditRecordArray& records,
                 AuditLoadFacts& facts, std::string& message)
{
    records.clear();
    FileRangeSource source(fd, offset, length);
    std::string overLong;
    try {
        readAuditRecords(source, length, records, overLong, {}, &facts);
    } catch (const std::exception& e) {
        records.clear();
        message = "Unable to read " + fileName + ": " + e.what();
        return false;
    }
    return true;
}

// Opens the followed file for a read; false with the change told in result: a
// file removed stops the following, an unreadable one is tried again at the
// next read.
bool openForRead(const std::string& fileName, OpenedFile& file, AuditTailRead& result, bool& following)
{
    switch (openFile(fileName, file, result.Message)) {
    case OpenResult::Opened:
        return true;
    case OpenResult::Removed:
        following = false;
        result.Change = AuditTailChange::Removed;
        return false;
    case OpenResult::Failed:
        result.Change = AuditTailChange::Failed;
        return false;
    }
    return false;
}

// How many bytes before the end of the records read are compared on each read.
constexpr int64_t kCheckedBytes = 64;

} // namespace

std::string auditFileRemovedText(const std::string& fileName)
{
    return fileName + " was removed; waiting for it";
}

bool AuditFileTail::rememberLastBytes(int fd, std::string& message)
{
    std::vector<uint8_t> bytes;
    if (!readFrom(fd, std::max<int64_t>(0, m_offset - kCheckedBytes), m_offset, bytes, message))
        return false;
    m_lastBytes.assign(bytes.begin(), bytes.end());
    return true;
}

bool AuditFileTail::sameLastBytes(int fd) const
{
    std::vector<uint8_t> bytes;
    std::string message;
    return readFrom(fd, m_offset - static_cast<int64_t>(m_lastBytes.size()), m_offset, bytes, message) &&
           std::string(bytes.begin(), bytes.end()) == m_lastBytes;
}

bool AuditFileTail::follow(int64_t wholeBytes, std::string& message)
{
    OpenedFile file;
    if (openFile(m_fileName, file, message) != OpenResult::Opened)
        return false;
    FileDescriptorCloser closer(file.Fd);
    m_device = file.Device;
    m_inode = file.Inode;
    m_offset = wholeBytes;
    m_lastBytes.clear();
    // A file already shorter than what was read shows as shrunk on the first read.
    if (file.Size >= wholeBytes && !rememberLastBytes(file.Fd, message))
        return false;
    m_following = true;
    return true;
}

AuditTailRead AuditFileTail::readAll()
{
    AuditTailRead result;
    OpenedFile file;
    if (!openForRead(m_fileName, file, result, m_following))
        return result;
    FileDescriptorCloser closer(file.Fd);
    if (!readRecords(file.Fd, 0, file.Size, m_fileName, result.Records, result.Facts, result.Message)) {
        result.Change = AuditTailChange::Failed;
        return result;
    }
    dropCutRecord(result.Records, result.Facts);
    m_device = file.Device;
    m_inode = file.Inode;
    m_offset = result.Facts.WholeBytes;
    if (!rememberLastBytes(file.Fd, result.Message)) {
        result.Records.clear();
        result.Change = AuditTailChange::Failed;
        return result;
    }
    m_following = true;
    result.Change = AuditTailChange::Reloaded;
    return result;
}

AuditTailRead AuditFileTail::readAppended()
{
    AuditTailRead result;
    if (!m_following)
        return result;
    OpenedFile file;
    if (!openForRead(m_fileName, file, result, m_following))
        return result;
    FileDescriptorCloser closer(file.Fd);
    if (file.Device != m_device || file.Inode != m_inode ||
        (file.Size >= m_offset && !sameLastBytes(file.Fd))) {
        m_following = false;
        result.Change = AuditTailChange::Replaced;
        return result;
    }
    if (file.Size < m_offset) {
        m_following = false;
        result.Change = AuditTailChange::Shrunk;
        return result;
    }
    if (file.Size == m_offset)
        return result;
    const int64_t written = file.Size - m_offset;
    int64_t piece = std::min(written, m_pieceBytes);
    AuditLoadFacts facts;
    for (;;) {
        if (!readRecords(file.Fd, m_offset, piece, m_fileName, result.Records, facts, result.Message)) {
            result.Change = AuditTailChange::Failed;
            return result;
        }
        // A record longer than the piece: a piece twice as long, until it
        // holds the record or everything written.
        if (facts.WholeBytes > 0 || piece == written)
            break;
        piece = std::min(written, piece * 2);
    }
    // A record cut in its later texts waits until it is whole.
    dropCutRecord(result.Records, facts);
    m_offset += facts.WholeBytes;
    if (!rememberLastBytes(file.Fd, result.Message)) {
        result.Records.clear();
        result.Change = AuditTailChange::Failed;
        return result;
    }
    result.More = piece < written;
    result.Change = result.Records.empty() ? AuditTailChange::None : AuditTailChange::Appended;
    return result;
}

} // namespace tvx
