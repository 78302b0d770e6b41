#include "platform/settings_location.h"

#include "common/temp_dir.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsLocation, BesideAWritableExecutable) {
    TempDir dir;
    const std::string executable = (dir / "vorn-anticheat.exe").string();
    EXPECT_EQ(platform::settingsBasePath(executable), executable);
}

#ifndef _WIN32
TEST(SettingsLocation, InTheUsersConfigurationWhenTheFolderIsNotWritable) {
    TempDir config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    // /proc is not writable, whoever runs the test.
    EXPECT_EQ(platform::settingsBasePath("/proc/vorn-anticheat"),
              (config / "vorn-anticheat" / "vorn-anticheat").string());
    EXPECT_TRUE(std::filesystem::is_directory(config / "vorn-anticheat"));
    unsetenv("XDG_CONFIG_HOME");
}
#endif

} // namespace
