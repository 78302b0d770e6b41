#include "platform/running_marker.h"

#include <windows.h>

namespace platform {

// A mutex nobody waits on: only its name matters. Windows removes it with the process, however that ends.
RunningMarker::RunningMarker() : m_handle(CreateMutexW(nullptr, FALSE, L"Local\\VornAntiCheaterAberto")) {}

RunningMarker::~RunningMarker() {
    if (m_handle != nullptr)
        CloseHandle(m_handle);
}

} // namespace platform
