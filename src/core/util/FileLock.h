#pragma once
// An advisory lock that serialises the read-merge-write cycles of every
// process saving one file (two programs, or the program and a nightly job).
// The lock is taken on a small file beside the target, "<target>.lock",
// because the target itself is replaced by a rename on every save; the
// holder removes it again when it lets go. A folder
// that takes no lock file (read-only, gone) gives no lock: the save then
// goes on unlocked and fails or succeeds on its own.

#include <string>

namespace tvx {

class FileLock final {
public:
    // Waits until the lock on target's lock file is held, or gives up
    // without it when the lock file cannot be opened.
    explicit FileLock(const std::string& target);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return m_fd >= 0; }

    // The lock file of a target.
    static std::string lockFileName(const std::string& target);

private:
    std::string m_name;
    int m_fd = -1;
};

} // namespace tvx
