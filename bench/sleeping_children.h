#pragma once

#include <cstddef>
#include <sys/types.h>
#include <vector>

namespace bench {

// Children started for a measurement (`sleep 600` each), so that the process
// table holds more than this machine's own; all of them are killed and reaped
// on the way out.
class SleepingChildren {
public:
    explicit SleepingChildren(int count);
    ~SleepingChildren();
    SleepingChildren(const SleepingChildren&) = delete;
    SleepingChildren& operator=(const SleepingChildren&) = delete;

    std::size_t size() const { return m_children.size(); }

private:
    std::vector<pid_t> m_children;
};

} // namespace bench
