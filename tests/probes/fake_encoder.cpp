// Stands in for ffmpeg in the tests: records how it was started into the file
// named by its last argument (relative to the working directory it was given),
// its process identifier into that name + ".pid", and then, when
// VORN_FAKE_ENCODER_SLEEP_MS is set, stays alive that long.
// Windows: the record is the command line exactly as CreateProcessW passed it.
// POSIX: there is no command line, so the record is argv, one word per line.

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
std::string toUtf8(const wchar_t* wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), size, nullptr, nullptr);
    return out;
}

unsigned long ownProcessId() {
    return GetCurrentProcessId();
}
#else
unsigned long ownProcessId() {
    return static_cast<unsigned long>(getpid());
}
#endif

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    const std::string output = argv[argc - 1];
#ifdef _WIN32
    const std::string record = toUtf8(GetCommandLineW());
#else
    std::string record;
    for (int i = 0; i < argc; ++i)
        record.append(argv[i]).append("\n");
#endif
    std::ofstream(output + ".pid", std::ios::binary) << ownProcessId();
    {
        std::ofstream file(output, std::ios::binary);
        file << record;
        if (!file)
            return 3;
    }
    if (const char* sleep = std::getenv("VORN_FAKE_ENCODER_SLEEP_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(sleep)));
    // An encoder that crashes half-way, after it has started its file.
    if (std::getenv("VORN_FAKE_ENCODER_CRASH"))
        std::abort();
    return 0;
}
