#pragma once
// Writes a file of any size through a fixed buffer into a temporary file in
// the target's folder; Commit() renames it over the target. Until then the
// target is untouched: a failed write, an Abort() or destruction without
// Commit() removes the temporary file and leaves any old target as it was.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tvx {

class TStreamFileWriter final {
public:
    static constexpr std::size_t kDefaultBufferSize = 256 * 1024;

    explicit TStreamFileWriter(std::size_t bufferSize = kDefaultBufferSize);
    ~TStreamFileWriter();
    TStreamFileWriter(const TStreamFileWriter&) = delete;
    TStreamFileWriter& operator=(const TStreamFileWriter&) = delete;

    // Creates the temporary file beside target. False, with a message naming
    // the target and the reason, when it cannot be created.
    bool Open(const std::string& target, std::string& message);
    // Adds bytes; false once any write has failed (the message is kept for
    // Commit and Error).
    bool Write(std::string_view bytes);
    // Flushes, syncs and renames the temporary file over the target. False,
    // with a message, when anything failed since Open; the target is then
    // untouched and the temporary file removed.
    bool Commit(std::string& message);
    // Drops the temporary file; the target stays as it was.
    void Abort();

    bool IsOpen() const { return m_fd >= 0; }
    bool Failed() const { return m_failed; }
    const std::string& Error() const { return m_error; }
    const std::string& TempName() const { return m_tempName; }

private:
    bool Flush();
    void SetError(const std::string& what, int err);

    std::vector<char> m_buffer;
    std::size_t m_used = 0;
    int m_fd = -1;
    bool m_failed = false;
    std::string m_target;
    std::string m_tempName;
    std::string m_error;
};

} // namespace tvx
