#pragma once
// Writes a file of any size through a fixed buffer into a temporary file in
// the target's folder (one without a name where the file system allows, see
// createFileBeside); commit() puts it in the target's place. Until then the
// target is untouched: a failed write, an abort() or destruction without
// commit() removes the temporary file and leaves any old target as it was.
// A target that is not a regular file (standard output, a device, a FIFO;
// see isWrittenInPlace) is written in place as the bytes come, and stays
// what it is; commit() then checks that everything reached it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tvx {

class StreamFileWriter final {
public:
    static constexpr std::size_t kDefaultBufferSize = 256 * 1024;

    explicit StreamFileWriter(std::size_t bufferSize = kDefaultBufferSize);
    ~StreamFileWriter();
    StreamFileWriter(const StreamFileWriter&) = delete;
    StreamFileWriter& operator=(const StreamFileWriter&) = delete;

    // Creates the temporary file beside target. False, with a message naming
    // the target and the reason, when it cannot be created.
    bool open(const std::string& target, std::string& message);
    // Adds bytes; false once any write has failed (the message is kept for
    // Commit and Error).
    bool write(std::string_view bytes);
    // Flushes, syncs and renames the temporary file over the target. False,
    // with a message, when anything failed since Open; the target is then
    // untouched and the temporary file removed.
    bool commit(std::string& message);
    // Drops the temporary file; the target stays as it was.
    void abort();

    bool isOpen() const { return m_fd >= 0; }
    // The target is written in place, not through a temporary file.
    bool writesInPlace() const { return m_inPlace; }
    bool failed() const { return m_failed; }
    const std::string& error() const { return m_error; }
    // The temporary file's name; empty while it has none (see createFileBeside).
    const std::string& tempName() const { return m_tempName; }

private:
    bool flush();
    // Hands bytes to the file; false (with the error kept) when a write fails.
    bool writeOut(const char* bytes, std::size_t size);
    void setError(const std::string& what, int err);

    std::vector<char> m_buffer;
    std::size_t m_used = 0;
    // Bytes handed to the file, and how far the disk was asked to write
    // them back: a large file goes to the disk while it is being made, so
    // commit's sync has little left to wait for.
    std::size_t m_fileSize = 0;
    std::size_t m_writebackStarted = 0;
    int m_fd = -1;
    bool m_inPlace = false;
    bool m_ownsFd = true; // false for standard output, which stays open
    bool m_failed = false;
    std::string m_target;
    std::string m_tempName;
    std::string m_error;
};

} // namespace tvx
