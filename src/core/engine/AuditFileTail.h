#pragma once
// Follows an audit file that the automation is still writing. The tail
// remembers where the last whole record ends and which file it read (device
// and inode, and the last bytes read, which tell a file deleted and made anew
// under a reused inode); each read takes only the bytes written since and gives back the
// records that are whole. A record still being written waits for the next
// read. A file that was replaced (another inode at the path) or that shrank
// below the remembered end is reported, and the caller reads the day anew.
// A path that holds no regular file any more (deleted, or a folder, a FIFO or
// a link loop in its place) is reported as removed; the caller then reads the
// day anew with readAll() until the file is back.
//
// The bytes are read a block at a time, and one read takes the records of at
// most pieceBytes() bytes: a huge append comes as several reads (More set),
// each holding the memory of one piece.

#include <cstdint>
#include <string>

#include "core/engine/AuditFileReader.h"
#include "core/engine/AuditRecord.h"

namespace tvx {

enum class AuditTailChange {
    None,     // nothing new that is whole
    Appended, // Records holds the whole records written since the last read
    Replaced, // another file stands at the path now; nothing was read
    Shrunk,   // the file is shorter than the records already read; nothing was read
    Removed,  // no regular file stands at the path (Message says so); nothing was read
    Reloaded, // readAll(): Records holds every whole record of the file
    Failed,   // the file cannot be read now (Message says why); try again later
};

struct AuditTailRead {
    AuditTailChange Change = AuditTailChange::None;
    AuditRecordArray Records;
    // Appended: more bytes were written than one piece; read again at once.
    bool More = false;
    // Facts of a whole-file read (readAll).
    AuditLoadFacts Facts;
    std::string Message;
};

// The most bytes one read of appended records takes.
inline constexpr int64_t kAuditTailPieceBytes = int64_t(64) << 20;

class AuditFileTail final {
public:
    explicit AuditFileTail(std::string fileName) : m_fileName(std::move(fileName)) {}

    const std::string& fileName() const { return m_fileName; }
    // The end of the last whole record read.
    int64_t wholeBytes() const { return m_offset; }
    bool following() const { return m_following; }
    int64_t pieceBytes() const { return m_pieceBytes; }
    // At least one byte; a record longer than a piece is read whole all the same.
    void setPieceBytes(int64_t bytes) { m_pieceBytes = bytes > 0 ? bytes : 1; }

    // Goes on after a load that read wholeBytes bytes of whole records
    // (AuditLoadFacts::WholeBytes); the file at the path now is the one
    // followed. False with a message when it cannot be found.
    bool follow(int64_t wholeBytes, std::string& message);
    // Reads the file from its start: every whole record (Reloaded), and
    // follows that file from the end of its last whole record on. Removed
    // while the path holds no regular file; Failed with a message when it
    // cannot be read.
    AuditTailRead readAll();
    // Reads what was written since the last read, at most one piece: None,
    // Appended, Replaced, Shrunk, Removed or Failed. Replaced, Shrunk and
    // Removed stop the following until readAll() or follow().
    AuditTailRead readAppended();
    // Stops following; readAppended() then reads nothing.
    void stop() { m_following = false; }

private:
    std::string m_fileName;
    bool m_following = false;
    int64_t m_offset = 0;
    int64_t m_pieceBytes = kAuditTailPieceBytes;
    uint64_t m_device = 0;
    uint64_t m_inode = 0;
    // The bytes just before m_offset, as last read.
    std::string m_lastBytes;
    bool rememberLastBytes(int fd, std::string& message);
    bool sameLastBytes(int fd) const;
};

// "<file> was removed; waiting for it": what a follower says, once, when the
// file it follows is gone.
std::string auditFileRemovedText(const std::string& fileName);

} // namespace tvx
