/*
 * Collects bytes in a buffer and hands them to a descriptor, either of the target itself or of a
 * new file beside it. open picks the way, write fills the buffer, flush passes it to writeOut, and
 * commit finishes by the way open picked, going through abort on failure. The first error is kept
 * in m_error and stops later writes until open resets it. abort also serves open and the
 * destructor, so it can run at any time and more than once.
 */
#include "core/util/StreamFileWriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/util/FileUtil.h"

namespace tvx {

namespace {

std::string createErrorText(const std::string& target, int err)
{
    if (target == kStandardOutputPath)
        return std::string("Cannot write to standard output. ") + std::strerror(err);
    return "Cannot create file \"" + target + "\". " + std::strerror(err);
}

// Bytes written between requests to start their writeback.
constexpr std::size_t kWritebackStep = 8 * 1024 * 1024;

std::string writeErrorText(const std::string& target, int err)
{
    if (target == kStandardOutputPath)
        return std::string("Cannot write to standard output. ") + std::strerror(err);
    return "Cannot write file \"" + target + "\". " + std::strerror(err);
}

} // namespace

StreamFileWriter::StreamFileWriter(std::size_t bufferSize) : m_buffer(bufferSize > 0 ? bufferSize : 1) {}

StreamFileWriter::~StreamFileWriter()
{
    abort();
}

void StreamFileWriter::setError(const std::string& what, int err)
{
    if (!m_failed) {
        m_failed = true;
        m_error = what.empty() ? writeErrorText(m_target, err) : what;
    }
}

bool StreamFileWriter::open(const std::string& target, std::string& message)
{
    // Runs before the fields are reset: it needs the old m_ownsFd to know whether to close the old
    // descriptor.
    abort();
    m_target = target;
    m_failed = false;
    m_error.clear();
    m_used = 0;
    m_fileSize = 0;
    m_writebackStarted = 0;
    m_inPlace = false;
    m_ownsFd = true;

    bool owned = false;
    if (const int fd = openInPlaceTarget(target, owned); fd != kWriteThroughTemporaryFile) {
        if (fd < 0) {
            setError(createErrorText(target, errno), errno);
            message = m_error;
            return false;
        }
        m_fd = fd;
        m_inPlace = true;
        m_ownsFd = owned;
        return true;
    }
    const int fd = createFileBeside(target, m_tempName);
    if (fd < 0) {
        setError(createErrorText(target, errno), errno);
        message = m_error;
        return false;
    }
    m_fd = fd;
    return true;
}

bool StreamFileWriter::flush()
{
    if (!writeOut(m_buffer.data(), m_used))
        return false;
    m_used = 0;
    return true;
}

bool StreamFileWriter::writeOut(const char* p, std::size_t left)
{
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, left);
        // A signal came before any byte was written, so the same piece is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // write sets errno only when it returns -1, so a return of 0 is reported as EIO, not
            // as a stale value.
            setError({}, n < 0 ? errno : EIO);
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
        m_fileSize += static_cast<std::size_t>(n);
    }
#ifdef __linux__
    if (m_inPlace)
        return true;
    // Only a request: a failure to write back shows at commit's sync.
    if (m_fileSize - m_writebackStarted >= kWritebackStep) {
        ::sync_file_range(m_fd, static_cast<off_t>(m_writebackStarted),
                          static_cast<off_t>(m_fileSize - m_writebackStarted), SYNC_FILE_RANGE_WRITE);
        m_writebackStarted = m_fileSize;
    }
#endif
    return true;
}

bool StreamFileWriter::write(std::string_view bytes)
{
    if (m_fd < 0) {
        setError({}, EBADF);
        return false;
    }
    if (m_failed)
        return false;
    if (bytes.size() >= m_buffer.size()) {
        // A piece at least as large as the buffer goes to the file from
        // where it is, after what the buffer holds.
        return flush() && writeOut(bytes.data(), bytes.size());
    }
    while (!bytes.empty()) {
        const std::size_t room = m_buffer.size() - m_used;
        const std::size_t n = bytes.size() < room ? bytes.size() : room;
        std::memcpy(m_buffer.data() + m_used, bytes.data(), n);
        m_used += n;
        bytes.remove_prefix(n);
        // Flushed as soon as it is full, so room is at least 1 on each turn.
        if (m_used == m_buffer.size() && !flush())
            return false;
    }
    return true;
}

bool StreamFileWriter::commit(std::string& message)
{
    if (m_fd < 0 && !m_failed)
        setError({}, EBADF);
    if (m_inPlace && !m_failed && flush()) {
        const int fd = m_fd;
        // Cleared before the call, so an abort after a failure no longer touches this descriptor.
        m_fd = -1;
        if (!finishInPlaceTarget(fd, m_ownsFd))
            setError({}, errno);
        if (!m_failed)
            return true;
    }
    if (!m_inPlace && !m_failed && flush()) {
        // The data must be on the disk before the new file takes the target's name; otherwise a
        // crash could leave the target empty or cut short.
        if (::fsync(m_fd) != 0)
            setError({}, errno);
        if (!m_failed && !replaceTargetWith(m_fd, m_tempName, m_target))
            setError(createErrorText(m_target, errno), errno);
        const int fd = m_fd;
        // The number is forgotten before close: Linux frees it even when close reports an error,
        // and abort must not close it again.
        m_fd = -1;
        if (::close(fd) != 0 && !m_failed)
            setError({}, errno);
        if (!m_failed) {
            // With the name cleared, a later abort has nothing to unlink.
            m_tempName.clear();
            return true;
        }
    }
    message = m_error;
    abort();
    return false;
}

void StreamFileWriter::abort()
{
    if (m_fd >= 0) {
        if (m_ownsFd)
            ::close(m_fd);
        m_fd = -1;
    }
    // The name is empty when the temporary file has none; closing its descriptor above is then
    // enough to drop it.
    if (!m_tempName.empty()) {
        ::unlink(m_tempName.c_str());
        m_tempName.clear();
    }
    m_used = 0;
}

} // namespace tvx
