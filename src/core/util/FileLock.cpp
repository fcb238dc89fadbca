#include "core/util/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tvx {

std::string FileLock::lockFileName(const std::string& target) { return target + ".lock"; }

FileLock::FileLock(const std::string& target) : m_name(lockFileName(target))
{
    // The holder removes the lock file before it lets go, so a waiter may
    // end up holding a file that is no longer there: it then tries again on
    // the one that is.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const int fd = ::open(m_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0)
            return;
        int locked = -1;
        do
            locked = ::flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        struct stat held {};
        struct stat named {};
        if (locked != 0 || ::fstat(fd, &held) != 0) {
            ::close(fd);
            return;
        }
        if (::stat(m_name.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            m_fd = fd;
            return;
        }
        ::close(fd);
    }
}

FileLock::~FileLock()
{
    if (m_fd < 0)
        return;
    ::unlink(m_name.c_str());
    ::close(m_fd); // closing the descriptor releases the lock
}

} // namespace tvx
