// A match survives the death of the program at every point from its start to
// its clean-up: the client (crash_driver) is killed with SIGKILL there, started
// again in the same working directory, signs in, resumes and finishes. The
// service must then hold one archive with every evidence file written before the
// kill, the saved log every entry from before it plus the resumption, and the
// working directory nothing of the match but that log.
#include "dev_service.h"
#include "match/archive_reader.h"
#include "platform/ansi_text.h"

#include "common/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using vorn::testsupport::DevService;

namespace {

struct DriverEnd {
    bool killed = false; // by SIGKILL
    int exitCode = -1;
    std::string output;
};

// This process's environment with `changes` made, as execve takes it.
class Environment {
public:
    explicit Environment(const std::map<std::string, std::string>& changes) {
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            if (!changes.contains(text.substr(0, text.find('='))))
                m_texts.push_back(text);
        }
        for (const auto& [name, value] : changes)
            m_texts.push_back(name + "=" + value);
        for (std::string& text : m_texts)
            m_pointers.push_back(text.data());
        m_pointers.push_back(nullptr);
    }
    char** get() { return m_pointers.data(); }

private:
    std::vector<std::string> m_texts;
    std::vector<char*> m_pointers;
};

// Runs the driver in `workDir` with the fake encoder as "ffmpeg" on PATH. Everything the child needs is
// made before the fork: this process has threads, so the child calls nothing but what is safe there.
DriverEnd runDriver(std::vector<std::string> arguments, const fs::path& workDir, const fs::path& outDir) {
    const fs::path outputFile = outDir / "driver-output.txt";
    Environment environment(
        {{"PATH", (outDir / "bin").string() + ":" + std::getenv("PATH")}, {"QT_QPA_PLATFORM", "offscreen"}});
    arguments.insert(arguments.begin(), VORN_CRASH_DRIVER);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        const int output = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (output >= 0 && dup2(output, STDOUT_FILENO) >= 0 && chdir(workDir.c_str()) == 0)
            execve(VORN_CRASH_DRIVER, argv.data(), environment.get());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    DriverEnd end;
    end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    end.output = readBytes(outputFile);
    return end;
}

// The session folder: the one folder in the working directory besides "logs".
fs::path sessionFolderIn(const fs::path& workDir) {
    for (const auto& entry : fs::directory_iterator(workDir)) {
        if (entry.is_directory() && entry.path().filename() != "logs")
            return entry.path();
    }
    return {};
}

// An encoder the dead client started goes on writing for a while.
void waitForOrphanedEncoders(const fs::path& sessionFolder) {
    for (const fs::path& pidFile : filesEndingIn(sessionFolder, ".pid")) {
        const pid_t encoder = std::stoi(readBytes(pidFile));
        for (int i = 0; i < 200 && kill(encoder, 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::map<std::string, std::string> filesOf(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).generic_string()] = readBytes(entry.path());
    }
    return files;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class KillAndResume : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        writeBytes(out / "ca.pem", service.caPem());
        fs::create_directory(out / "bin");
        fs::create_symlink(VORN_FAKE_ENCODER, out / "bin" / "ffmpeg");
    }

    DriverEnd run(const std::string& phase, const std::string& point) {
        return runDriver({service.baseUrl(), (out / "ca.pem").string(), phase, point, out.path().string()}, work.path(),
                         out.path());
    }

    DevService service;
    TempDir work;
    TempDir out;
};

TEST_P(KillAndResume, TheMatchIsFinishedWithEverythingCollectedBeforeTheKill) {
    const std::string point = GetParam();
    const DriverEnd first = run("first", point);
    ASSERT_TRUE(first.killed) << "exit " << first.exitCode << "\n" << first.output;

    const fs::path sessionFolder = sessionFolderIn(work.path());
    ASSERT_FALSE(sessionFolder.empty()) << "no session folder after the kill";
    waitForOrphanedEncoders(sessionFolder);
    const std::map<std::string, std::string> collected = filesOf(sessionFolder);
    const std::string logBeforeKill = platform::toAnsiCodePage(readBytes(out / "pre-kill.log"));
    ASSERT_FALSE(logBeforeKill.empty());
    const bool archiveMadeBeforeKill =
        point == "during-upload" || point == "after-upload" || point == "after-validation";

    const DriverEnd resumed = run("resume", "-");
    ASSERT_EQ(resumed.exitCode, 0) << resumed.output;
    EXPECT_EQ(occurrences(resumed.output, "que não foi finalizada."), 1u) << resumed.output;

    // The service validated the match once, with the archive it holds; an upload it accepted is not sent again.
    std::size_t uploadsReceived = 0;
    for (const auto& request : service.requests())
        uploadsReceived += request.path.starts_with("/_data/uploadData") && !request.parts.empty() ? 1 : 0;
    if (point != "during-upload") {
        EXPECT_EQ(uploadsReceived, 1u);
    }
    const auto validations = service.validations();
    ASSERT_EQ(validations.size(), 1u);
    ASSERT_TRUE(validations[0].accepted) << validations[0].result;
    const std::string archiveBytes = service.uploadBytes(validations[0].user, validations[0].file);
    writeBytes(out / "received.zip", archiveBytes);
    const ArchiveContents archive = readArchive(out / "received.zip");
    for (const auto& [name, bytes] : collected) {
        if (name == "Log.log" || name.ends_with(".pid"))
            continue;
        ASSERT_TRUE(archive.entries.contains(name)) << name;
        EXPECT_EQ(archive.entries.at(name), bytes) << name;
    }
    if (!archiveMadeBeforeKill) {
        EXPECT_EQ(occurrences(archive.entries.at("Log.log"), "[Sess\xe3o retomada:]"), 1u);
    }

    // The saved log: everything from before the kill, then this run's entries and the resumption.
    const auto savedLogs = filesEndingIn(work / "logs", ".log");
    ASSERT_EQ(savedLogs.size(), 1u) << "a match keeps one saved copy of its log";
    const std::string savedLog = readBytes(savedLogs[0]);
    EXPECT_NE(savedLog.find("[Sess\xe3o retomada:]"), std::string::npos)
        << "the saved log does not tell of the resumption";
    EXPECT_TRUE(savedLog.starts_with(logBeforeKill)) << savedLog;
    EXPECT_EQ(occurrences(savedLog, "[Sess\xe3o interrompida:] "), 1u);
    EXPECT_EQ(occurrences(savedLog, "[Partida finalizada]"), 1u);

    // Nothing of the match is left: no session folder, archive, record or temporary file.
    EXPECT_THAT(namesIn(work.path()), testing::IsSubsetOf(std::set<std::string>{"logs/", "vorn-anticheat.ini"}));
}

INSTANTIATE_TEST_SUITE_P(EveryPoint, KillAndResume,
                         testing::Values("after-start", "during-run", "between-runs", "during-zip", "during-upload",
                                         "after-upload", "after-validation"),
                         [](const testing::TestParamInfo<const char*>& row) {
                             std::string name = row.param;
                             std::erase(name, '-');
                             return name;
                         });

} // namespace
