#include "platform/desktop.h"

#include "common/temp_dir.h"
#include "probes/probe_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

TEST(OpenInTextEditor, HandsThePathToXdgOpenAsOneWord) {
    TempDir dir;
    fs::create_directory(dir / "bin");
    // Writes its arguments, one per line, beside itself.
    writeBytes(dir / "bin" / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.tmp\"\n"
                                         "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args\"\n");
    fs::permissions(dir / "bin" / "xdg-open", fs::perms::owner_all);
    const ScopedEnvironmentVariable path("PATH", (dir / "bin").string() + ":/usr/bin:/bin");

    const fs::path log = dir / "com espaço" / "LOG-01-02-03_abc.log";
    platform::openInTextEditor(log.string());

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(dir / "bin" / "args") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(readBytes(dir / "bin" / "args"), log.string() + "\n");
}

TEST(OpenInTextEditor, WithoutXdgOpenNothingHappens) {
    TempDir dir;
    const ScopedEnvironmentVariable path("PATH", dir.path().string());
    EXPECT_NO_THROW(platform::openInTextEditor((dir / "a.log").string()));
}

} // namespace
