// SHA-256 of bytes and files.

#include <gtest/gtest.h>

#include <string>

#include "TestFiles.h"
#include "core/util/FileDigest.h"

namespace tvx {
namespace {

constexpr const char* kAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr const char* kEmpty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

TEST(FileDigest, KnownDigests)
{
    EXPECT_EQ(sha256Hex("abc"), kAbc);
    EXPECT_EQ(sha256Hex(""), kEmpty);

    test::TempDir dir;
    std::string hex, error;
    ASSERT_TRUE(sha256OfFile(dir.write("abc.txt", "abc"), hex, error)) << error;
    EXPECT_EQ(hex, kAbc);
    ASSERT_TRUE(sha256OfFile(dir.write("empty.txt", ""), hex, error)) << error;
    EXPECT_EQ(hex, kEmpty);
    // Larger than one read: the pieces add up to the digest of the whole.
    const std::string big(600 * 1024 + 7, 'x');
    ASSERT_TRUE(sha256OfFile(dir.write("big.bin", big), hex, error)) << error;
    EXPECT_EQ(hex, sha256Hex(big));

    EXPECT_FALSE(sha256OfFile(dir.file("missing"), hex, error));
    EXPECT_NE(error.find("missing"), std::string::npos);
}

} // namespace
} // namespace tvx
