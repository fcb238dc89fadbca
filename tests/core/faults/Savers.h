#pragma once
// The savers of the files the program writes for the user (report file,
// settings, template file, view store), each saving something a few kB long,
// for the fault tests to run under a full disk or in a read-only folder.

#include <functional>
#include <string>
#include <vector>

namespace tvx::test {

struct Saver {
    const char* fault;
    const char* fileName;
    // Saves to file; the message for the user, empty when the save succeeded.
    std::function<std::string(const std::string& file)> save;
};

const std::vector<Saver>& savers();

// How much a saver writes at least.
inline constexpr long kSaverBytes = 8192;

} // namespace tvx::test
