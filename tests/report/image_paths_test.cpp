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
                    PathCase{"windows", R"(C:\Windows\System32\wbem\WmiPrvSE.exe)", false, false},
                    PathCase{"windows", R"(C:\Windows\System32\WmiPrvSE.exe)", false, false},
                    PathCase{"windows", R"(C:\Users\ana\WmiPrvSE.exe)", false, true},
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

struct FolderCase {
    const char* path;
    bool system;
    bool programFiles;
    bool userWritable;
    const char* place;
};

void PrintTo(const FolderCase& c, std::ostream* out) {
    *out << c.path;
}

class ImageFolders : public testing::TestWithParam<FolderCase> {};

TEST_P(ImageFolders, AreToldApart) {
    const FolderCase& c = GetParam();
    EXPECT_EQ(report::inSystemFolder("windows", c.path), c.system);
    EXPECT_EQ(report::inProgramFiles("windows", c.path), c.programFiles);
    EXPECT_EQ(report::inUserWritableFolder("windows", c.path), c.userWritable);
    EXPECT_EQ(report::leaguePlace("windows", c.path), c.place);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ImageFolders,
    testing::Values(FolderCase{R"(C:\Windows\System32\wbem\WmiPrvSE.exe)", true, false, false,
                               R"(c:\windows\system32\wbem\wmiprvse.exe)"},
                    FolderCase{R"(D:\WINDOWS\Fonts\x.exe)", true, false, false, R"(d:\windows\fonts\x.exe)"},
                    FolderCase{R"(C:\Windows\Temp\x\setup.exe)", false, false, true, R"(c:\windows\temp\x\setup.exe)"},
                    FolderCase{R"(C:\Windows\System32\config\systemprofile\AppData\Local\x.exe)", false, false, true,
                               R"(c:\windows\system32\config\systemprofile\appdata\local\x.exe)"},
                    FolderCase{R"(C:\Program Files (x86)\Steam\steam.exe)", false, true, false,
                               R"(c:\program files (x86)\steam\steam.exe)"},
                    FolderCase{R"(C:\Users\Ana Maria\AppData\Local\Discord\app-1.0\Discord.exe)", false, false, true,
                               R"(c:\users\*\appdata\local\discord\app-1.0\discord.exe)"},
                    FolderCase{"C:/Users/ana/Downloads/x.exe", false, false, true, R"(c:\users\*\downloads\x.exe)"},
                    FolderCase{R"(C:\ProgramData\x\x.exe)", false, false, true, R"(c:\programdata\x\x.exe)"},
                    FolderCase{R"(E:\Jogos\x.exe)", false, false, true, R"(e:\jogos\x.exe)"}));

} // namespace
