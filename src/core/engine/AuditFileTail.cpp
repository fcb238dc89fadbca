#include "core/engine/AuditFileTail.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

bool openFile(const std::string& fileName, OpenedFile& file, std::string& message)
{
    file.Fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (file.Fd < 0) {
        message = "Unable to open the file: " + fileName + " (" + std::strerror(errno) + ")";
        return false;
    }
    struct stat st{};
    if (::fstat(file.Fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        message = "Unable to open the file: " + fileName;
        ::close(file.Fd);
        file.Fd = -1;
        return false;
    }
    file.Size = static_cast<int64_t>(st.st_size);
    file.Device = static_cast<uint64_t>(st.st_dev);
    file.Inode = static_cast<uint64_t>(st.st_ino);
    return true;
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

// How many bytes before the end of the records read are compared on each read.
constexpr int64_t kCheckedBytes = 64;

} // namespace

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
    if (!openFile(m_fileName, file, message))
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
    if (!openFile(m_fileName, file, result.Message)) {
        result.Change = AuditTailChange::Failed;
        return result;
    }
    FileDescriptorCloser closer(file.Fd);
    std::vector<uint8_t> bytes;
    if (!readFrom(file.Fd, 0, file.Size, bytes, result.Message) ||
        !parseAuditBytes(bytes.data(), bytes.size(), result.Records, result.Message, m_fileName, &result.Facts)) {
        result.Records.clear();
        result.Change = AuditTailChange::Failed;
        return result;
    }
    dropCutRecord(result.Records, result.Facts);
    m_device = file.Device;
    m_inode = file.Inode;
    m_offset = result.Facts.WholeBytes;
    m_lastBytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(std::max<int64_t>(0, m_offset - kCheckedBytes)),
                       bytes.begin() + static_cast<std::ptrdiff_t>(m_offset));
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
    if (!openFile(m_fileName, file, result.Message)) {
        // The automation may be putting a new file in place; the next read
        // sees it as replaced.
        result.Change = AuditTailChange::Failed;
        return result;
    }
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
    std::vector<uint8_t> bytes;
    AuditLoadFacts facts;
    if (!readFrom(file.Fd, m_offset, file.Size, bytes, result.Message) ||
        !parseAuditBytes(bytes.data(), bytes.size(), result.Records, result.Message, m_fileName, &facts)) {
        result.Records.clear();
        result.Change = AuditTailChange::Failed;
        return result;
    }
    dropCutRecord(result.Records, facts);
    m_offset += facts.WholeBytes;
    // The last bytes of what was there and of what was read now.
    const int64_t keep = std::min(facts.WholeBytes, kCheckedBytes);
    const auto end = bytes.begin() + static_cast<std::ptrdiff_t>(facts.WholeBytes);
    m_lastBytes.append(end - static_cast<std::ptrdiff_t>(keep), end);
    if (m_lastBytes.size() > static_cast<std::size_t>(kCheckedBytes))
        m_lastBytes.erase(0, m_lastBytes.size() - static_cast<std::size_t>(kCheckedBytes));
    result.Message.clear();
    result.Change = result.Records.empty() ? AuditTailChange::None : AuditTailChange::Appended;
    return result;
}

} // namespace tvx
