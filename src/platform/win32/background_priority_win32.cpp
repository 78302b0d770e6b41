#include "platform/background_priority.h"

#include <windows.h>

namespace platform {

bool enterBackgroundPriority() {
    return SetThreadPriority(GetCurrentThread(), THREAD_MODE_BACKGROUND_BEGIN) != 0;
}

} // namespace platform
