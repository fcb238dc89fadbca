#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tvx::cli {

// tallyvox-cli find: where and when a cart, a customer, an agency or a
// description aired, over stations and days.
int runFind(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace tvx::cli
