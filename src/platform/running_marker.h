#pragma once

namespace platform {

// Says, while it exists, that the client is running in this session, so that
// its installer and uninstaller can ask the player to close it first instead
// of failing half-way over files in use. Windows: the named mutex
// "Local\VornAntiCheaterAberto", which packaging/windows/NSIS.template.in
// looks for; elsewhere there is nothing to tell.
class RunningMarker {
public:
    RunningMarker();
    ~RunningMarker(); // NOLINT(performance-trivially-destructible): Windows closes the mutex here
    RunningMarker(const RunningMarker&) = delete;
    RunningMarker& operator=(const RunningMarker&) = delete;

private:
    void* m_handle = nullptr;
};

} // namespace platform
