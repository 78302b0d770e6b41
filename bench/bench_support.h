#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

// What the hand-run benchmarks share: readings of this process from /proc,
// a join of the background threads at the end, and small statistics.
namespace bench {

// A "Vm..." line of /proc/<pid>/status in KiB (VmRSS, VmHWM); -1 when absent.
long statusKib(const char* field, pid_t pid = 0);

// Sets VmHWM back to the current VmRSS, so that the next reading of VmHWM is
// the peak of what happened since (Linux 4.0 and later).
bool resetPeakRss();

// The descriptors open in this process, each with what it points at.
std::map<int, std::string> openDescriptors();

int threadCount();

struct ChildProcess {
    pid_t pid = 0;
    std::string name; // as /proc/<pid>/stat gives it, at most 15 characters
    char state = '?'; // 'Z' for a zombie
};

// Every process whose parent is this one.
std::vector<ChildProcess> childProcesses();

// Everything a soak watches for growth.
struct Census {
    long rssKib = 0;
    long heapKib = 0; // allocated and not freed, all malloc arenas: grows with a leak, not with fragmentation
    int descriptors = 0;
    int threads = 0;
    int encodersAlive = 0; // ffmpeg children still running
    int zombies = 0;
    int otherChildren = 0;
};

Census takeCensus();

double median(std::vector<double> values);

// Joins every background thread when it goes out of scope, as the client does
// before it ends; that thread's work may still need the main thread's queue.
class BackgroundThreadsJoiner {
public:
    BackgroundThreadsJoiner() = default;
    ~BackgroundThreadsJoiner();
    BackgroundThreadsJoiner(const BackgroundThreadsJoiner&) = delete;
    BackgroundThreadsJoiner& operator=(const BackgroundThreadsJoiner&) = delete;
};

} // namespace bench
