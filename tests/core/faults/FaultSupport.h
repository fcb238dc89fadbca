#pragma once
// Helpers of the fault tests: a child process whose files cannot grow past a
// limit (a full disk, as write() sees it), a child that runs as an
// unprivileged user, and the names in a folder.

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace tvx::test {

// Runs body in a forked child in which no file can grow past limitBytes:
// writes past it fail with EFBIG (SIGXFSZ is ignored), as on a full disk.
// body may raise the limit again with setFileSizeLimit. Returns body's
// result, or -1 when the child did not end normally.
int inChildWithFileSizeLimit(off_t limitBytes, const std::function<int()>& body);
// Sets the soft file size limit of this process (RLIM_INFINITY lifts it).
void setFileSizeLimit(off_t limitBytes);

// Runs body in a forked child; returns its result, or -1 when the child did
// not end normally.
int inChild(const std::function<int()>& body);

// The names in a folder, sorted.
std::vector<std::string> folderNames(const std::string& folder);

} // namespace tvx::test
