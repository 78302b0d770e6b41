#include "report/image_paths.h"

#include <gtest/gtest.h>

namespace {

struct PathCase {
    const char* platform;
    const char* path;
    bool temporary;
    bool systemNameOutOfPlace;
};

void PrintTo(const PathCase& c, std::ostream* out) {
    *out << c.platform << " " << c.path;
}

class ImagePaths : public testing::TestWithParam<PathCase> {};

TEST_P(ImagePaths, AreJudgedByTheirFolder) {
    EXPECT_EQ(report::inTemporaryFolder(GetParam().platform, GetParam().path), GetParam().temporary);
    EXPECT_EQ(report::systemNameOutOfPlace(GetParam().platform, GetParam().path), GetParam().systemNameOutOfPlace);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ImagePaths,
    testing::Values(PathCase{"windows", R"(C:\Windows\System32\svchost.exe)", false, false},
                    PathCase{"windows", R"(c:\windows\system32\SVCHOST.EXE)", false, false},
                    PathCase{"windows", R"(D:\WINDOWS\SysWOW64\rundll32.exe)", false, false},
                    PathCase{"windows", R"(C:\Windows\explorer.exe)", false, false},
                    PathCase{"windows", R"(C:\Windows\svchost.exe)", false, true},
                    PathCase{"windows", R"(C:\Windows\System32\drivers\lsass.exe)", false, true},
                    PathCase{"windows", R"(C:\Windows\System32Fake\csrss.exe)", false, true},
                    PathCase{"windows", R"(C:\Users\ana\AppData\Local\Temp\svchost.exe)", true, true},
                    PathCase{"windows", R"(C:\Users\ana\AppData\Local\Temp\7zS01\setup.exe)", true, false},
                    PathCase{"windows", R"(C:\WINDOWS\TEMP\x.exe)", true, false},
                    PathCase{"windows", R"(C:\Temp\x.exe)", true, false},
                    PathCase{"windows", R"(Z:\tmp\evex\win\svchost.exe)", true, true},
                    PathCase{"windows", "C:/Windows/Temp/conhost.exe", true, true},
                    PathCase{"windows", R"(C:\Jogos\Temporada\temp.exe)", false, false},
                    PathCase{"windows", R"(C:\Program Files\Vorn\svchost.exe.bak)", false, false},
                    PathCase{"windows", "svchost.exe", false, true}, PathCase{"linux", "/tmp/jogo", true, false},
                    PathCase{"linux", "/var/tmp/x/y", true, false}, PathCase{"linux", "/dev/shm/z", true, false},
                    PathCase{"linux", "/usr/bin/tmp", false, false}, PathCase{"linux", "/home/ana/tmp/x", false, false},
                    PathCase{"linux", "/tmp/svchost.exe", true, false}));

} // namespace
