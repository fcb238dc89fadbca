#pragma once
// Standard output for the commands, with every write checked: the reason of
// the first failed write is kept, so a command (or main at the end) can say
// why the output was lost instead of ending as if all was well.

#include <ostream>
#include <streambuf>
#include <vector>

namespace tvx::cli {

class StandardOutputBuffer final : public std::streambuf {
public:
    explicit StandardOutputBuffer(int fd);
    ~StandardOutputBuffer() override;
    StandardOutputBuffer(const StandardOutputBuffer&) = delete;
    StandardOutputBuffer& operator=(const StandardOutputBuffer&) = delete;

    // The errno of the first write that failed; 0 while all went out.
    int error() const { return m_error; }
    // Whether the failure has been told on standard error already.
    bool failureTold() const { return m_failureTold; }
    void setFailureTold() { m_failureTold = true; }

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;
    int sync() override;

private:
    bool writeOut(const char* data, std::size_t count);
    bool drain();

    int m_fd;
    std::vector<char> m_buffer;
    int m_error = 0;
    bool m_failureTold = false;
};

// Flushes out and, when a write to it failed, says so on err once
// ("tallyvox-cli: cannot write to standard output: <reason>"). True when the
// output failed: the command has then failed, whatever it wrote.
bool standardOutputFailed(std::ostream& out, std::ostream& err);

// The end of a run: the output flushed and standard output closed, both
// checked. kExitFailed with the reason on err when output was lost, else rc.
int finishStandardOutput(std::ostream& out, std::ostream& err, int rc);

} // namespace tvx::cli
