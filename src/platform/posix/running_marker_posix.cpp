#include "platform/running_marker.h"

namespace platform {

// Package managers replace files in use safely here: nobody needs to know.
RunningMarker::RunningMarker() = default;
RunningMarker::~RunningMarker() = default;

} // namespace platform
