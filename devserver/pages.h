#pragma once

#include "protocol.h"
#include "seed.h"
#include "upload_store.h"

#include <string>
#include <vector>

namespace vorn::devserver {

/// The page at "/": what was uploaded and validated, and the demo data to sign in with.
std::string statusPage(const Seed& seed, const std::vector<StoredUpload>& uploads,
                       const std::vector<ValidationRecord>& validations);

} // namespace vorn::devserver
