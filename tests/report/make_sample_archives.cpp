// Writes into FOLDER two archives made by the client's finish code: "limpa.zip",
// a clean match, and "hostil.zip", one whose texts try to run script, with a
// process on the watch list and an overlay left out of captures. Optional real media replace the stand-in bytes
// (for pictures of the pages).
// Usage: make_sample_archives FOLDER [SCREENSHOT.jpg CLIP.mp4]
#include "common/temp_dir.h"
#include "report/media_samples.h"
#include "report/session_folder.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::cerr << "uso: make_sample_archives PASTA [CAPTURA.jpg VIDEO.mp4]\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    SessionSpec clean = cleanMatch();
    SessionSpec hostile = cleanMatch();
    hostile.nick = "<img src=x onerror=\"document.title='INJETADO'\">";
    hostile.title = "</script><script>document.title='INJETADO'</script>";
    hostile.runs[1].processes.push_back("cheatengine-x86_64.exe");
    hostile.runs[2].screenshot = hostile.runs[0].screenshot = samples::jpeg(1920, 1080, "a mesma");
    probes::EvidenceWindow overlay = hostile.runs[1].extended.windows[0];
    overlay.title = "<svg onload=\"document.title='INJETADO'\">";
    overlay.clickThrough = overlay.topmost = true;
    overlay.displayAffinity = probes::DisplayAffinity::ExcludeFromCapture;
    hostile.runs[1].extended.windows.insert(hostile.runs[1].extended.windows.begin(), overlay);
    if (argc == 4) {
        const std::string picture = readBytes(argv[2]);
        const std::string clip = readBytes(argv[3]);
        for (SessionSpec* spec : {&clean, &hostile}) {
            for (std::size_t r = 0; r < spec->runs.size(); ++r) {
                SessionRun& run = spec->runs[r];
                run.screenshot = picture + std::string(r + 1, '\0'); // each run's picture its own
                run.clip = clip;
            }
        }
    }
    TempDir temp;
    writeSessionFolder(clean, temp / "limpa");
    writeSessionFolder(hostile, temp / "hostil");
    // A name that reads backwards from the mark on: lists are ANSI and cannot hold it, entry names can.
    writeBytes(temp / "hostil" / std::filesystem::u8path("nota\xE2\x80\xAEtxt.exe"), "");
    zipSessionFolder(temp / "limpa", folder / "limpa.zip");
    zipSessionFolder(temp / "hostil", folder / "hostil.zip");
    return 0;
}
