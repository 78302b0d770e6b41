#include "platform/file_times.h"

#include "common/temp_dir.h"
#include "platform/unicode.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "platform/win32/unique_handle.h"

#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace {

// Sets the file's time of last change to `ticks` (100 ns since 1970) through the system's own call.
void setLastWriteTicks(const std::filesystem::path& file, long long ticks) {
#ifdef _WIN32
    const platform::win32::UniqueHandle handle(
        CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(handle.valid());
    ULARGE_INTEGER since1601{};
    since1601.QuadPart = static_cast<ULONGLONG>(ticks + 116'444'736'000'000'000);
    const FILETIME time{since1601.LowPart, since1601.HighPart};
    ASSERT_TRUE(SetFileTime(handle.get(), nullptr, nullptr, &time));
#else
    long long seconds = ticks / platform::kTicksPerSecond;
    long long rest = ticks % platform::kTicksPerSecond;
    if (rest < 0) {
        --seconds;
        rest += platform::kTicksPerSecond;
    }
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), static_cast<long>(rest * 100)}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
#endif
}

TEST(LastWriteTicks, ReadsTheTimeToTheTickFromTheUnixEpoch) {
    const TempDir dir;
    const std::filesystem::path file = dir / platform::pathFromUtf8("partida-ção.zip");
    writeBytes(file, "zip");
    // 2026-04-27 23:02:01.4676952 UTC; a whole second; a time before 1970, half a second past 1960-01-01.
    for (const long long ticks : {17'773'309'214'676'952LL, 17'773'309'210'000'000LL, -3'156'191'995'000'000LL}) {
        SCOPED_TRACE(ticks);
        setLastWriteTicks(file, ticks);
        EXPECT_EQ(platform::lastWriteTicks(file), ticks);
    }
}

TEST(LastWriteTicks, NothingForAFileThatIsNotThere) {
    const TempDir dir;
    EXPECT_EQ(platform::lastWriteTicks(dir / "nenhum.zip"), std::nullopt);
}

} // namespace
