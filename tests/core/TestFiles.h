#pragma once
// A temporary folder per test, removed afterwards.

#include <string>
#include <string_view>

namespace tvx::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string file(std::string_view name) const { return m_path + "/" + std::string(name); }
    // Writes bytes to a file in the folder and returns its path.
    std::string write(std::string_view name, std::string_view bytes) const;

private:
    std::string m_path;
};

std::string readFile(const std::string& path);

} // namespace tvx::test
