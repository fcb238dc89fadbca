/*
 * Computes SHA-256 through libsodium, in one call for bytes in memory or piece by piece for a
 * regular file. Both routes end in toHex, so the same content gives the same text either way.
 */
#include "core/util/FileDigest.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "core/util/FileUtil.h"

namespace tvx {

namespace {

std::string toHex(const unsigned char (&digest)[crypto_hash_sha256_BYTES])
{
    // Two digits for each of the 32 digest bytes and the closing zero that sodium_bin2hex writes:
    // 65 characters.
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

} // namespace

std::string sha256Hex(std::string_view bytes)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return toHex(digest);
}

bool sha256OfFile(const std::string& path, std::string& hex, std::string& error)
{
    long long size = 0;
    std::string notRegular;
    const int fd = openForReading(path, size, &notRegular);
    if (fd < 0) {
        // A filled notRegular means the path did open but names another kind of node; errno then
        // need not say why it was refused.
        error = "cannot open " + path + ": " + (notRegular.empty() ? std::strerror(errno) : notRegular);
        return false;
    }
    FileDescriptorCloser closer(fd);
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    std::vector<unsigned char> buffer(256 * 1024);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = "cannot read " + path + ": " + std::strerror(errno);
            return false;
        }
        if (n == 0)
            break;
        crypto_hash_sha256_update(&state, buffer.data(), static_cast<unsigned long long>(n));
    }
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    // Set only here, so a failed call leaves the caller's hex as it was.
    hex = toHex(digest);
    return true;
}

} // namespace tvx
