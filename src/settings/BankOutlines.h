#pragma once
// The outlines (纲要) a bank holds: what a chapter can be chosen from.
#include <string>
#include <vector>

#include "base/Status.h"
#include "store/Database.h"

namespace bramel {

// Each outline once, in the order the bank first holds it; a question without one
// counts as the empty outline. On failure the database's message.
Result<std::vector<std::string>> bankOutlines(Database& db);

}  // namespace bramel
