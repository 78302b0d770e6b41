#pragma once

#include "records.h"
#include "seed.h"

#include <string>
#include <vector>

namespace vorn::devserver {

/// The page at "/": what was uploaded and validated, and the demo data to sign in with.
std::string statusPage(const Seed& seed, const std::vector<StoredUpload>& uploads,
                       const std::vector<ValidationRecord>& validations);

} // namespace vorn::devserver
