#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/CommandOptions.h"

namespace tvx::cli {

// tallyvox-cli find: where and when a cart, a customer, an agency or a
// description aired, over stations and days.
int runFind(const FindOptions& options, std::ostream& out, std::ostream& err);

} // namespace tvx::cli
