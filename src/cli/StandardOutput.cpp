/*
 * Gathers output in a buffer, sends it to a file descriptor and turns a failed write into a failed
 * stream. The bytes all leave through writeOut, which keeps the first error and refuses data from
 * then on, so every later flush or write fails too. standardOutputFailed gets that error back from
 * the stream's buffer and tells it once.
 */
#include "cli/StandardOutput.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "cli/CliCommands.h"

namespace tvx::cli {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

void tellFailure(std::ostream& err, int error)
{
    err << "tallyvox-cli: cannot write to standard output: " << std::strerror(error != 0 ? error : EIO) << "\n";
}

} // namespace

StandardOutputBuffer::StandardOutputBuffer(int fd) : m_fd(fd), m_buffer(kBufferSize)
{
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

StandardOutputBuffer::~StandardOutputBuffer()
{
    drain();
}

bool StandardOutputBuffer::writeOut(const char* data, std::size_t count)
{
    if (m_error != 0)
        return false;
    // write() may take only a part: when 60 of 100 bytes are taken, the next turn sends the other
    // 40. A call interrupted by a signal is simply repeated.
    while (count > 0) {
        const ssize_t n = ::write(m_fd, data, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_error = n < 0 ? errno : EIO;
            return false;
        }
        data += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

bool StandardOutputBuffer::drain()
{
    const auto pending = static_cast<std::size_t>(pptr() - pbase());
    // Only the pointers are reset, the bytes stay for the write below. If that fails they are
    // dropped, not sent again.
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return writeOut(m_buffer.data(), pending);
}

StandardOutputBuffer::int_type StandardOutputBuffer::overflow(int_type ch)
{
    if (!drain())
        return traits_type::eof();
    // Called with eof this is a flush only; otherwise the drained buffer has room for ch.
    if (traits_type::eq_int_type(ch, traits_type::eof()))
        return traits_type::not_eof(ch);
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
    return ch;
}

std::streamsize StandardOutputBuffer::xsputn(const char* data, std::streamsize count)
{
    if (m_error != 0)
        return 0;
    const auto room = static_cast<std::streamsize>(epptr() - pptr());
    if (count <= room) {
        std::memcpy(pptr(), data, static_cast<std::size_t>(count));
        // The int is wide enough, as count is at most kBufferSize here.
        pbump(static_cast<int>(count));
        return count;
    }
    // Larger than the room left: what is waiting first, then these bytes straight.
    if (!drain() || !writeOut(data, static_cast<std::size_t>(count)))
        return 0;
    return count;
}

int StandardOutputBuffer::sync()
{
    return drain() ? 0 : -1;
}

bool standardOutputFailed(std::ostream& out, std::ostream& err)
{
    // Bytes still waiting must be written before the stream's state says anything about them.
    out.flush();
    if (out.good())
        return false;
    auto* buffer = dynamic_cast<StandardOutputBuffer*>(out.rdbuf());
    // Another kind of stream has no errno to give, so 0 is passed and told as EIO.
    if (buffer == nullptr) {
        tellFailure(err, 0);
    } else if (!buffer->failureTold()) {
        tellFailure(err, buffer->error());
        buffer->setFailureTold();
    }
    return true;
}

int finishStandardOutput(std::ostream& out, std::ostream& err, int rc)
{
    if (standardOutputFailed(out, err))
        return kExitFailed;
    // A file system may report a lost write only at the close. A standard
    // output that was never open has nothing to lose.
    if (::close(STDOUT_FILENO) != 0 && errno != EBADF && errno != EINTR) {
        tellFailure(err, errno);
        return kExitFailed;
    }
    return rc;
}

} // namespace tvx::cli
