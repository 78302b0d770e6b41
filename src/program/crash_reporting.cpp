#include "program/crash_reporting.h"

#include "platform/unicode.h"
#include "program/program_version.h"

#include <filesystem>
#include <system_error>

const char* const kCrashNoticeBeforePath =
    "O Vorn Anti Cheater encontrou um erro e vai ser fechado.\n\n"
    "Se uma partida estava em andamento, nada do que foi coletado se perdeu: ela poderá ser retomada na próxima vez "
    "que você abrir o programa e entrar com a mesma conta.\n\n"
    "Um relatório do erro foi gravado em:\n";
const char* const kCrashNoticeAfterPath = "\n\nEnvie esse arquivo ao suporte para que o erro possa ser corrigido.";

void installCrashReporting(platform::CrashNotice notice) {
    std::error_code error;
    // Absolute now: the report's path is what the player is told, whatever the working directory is then.
    const std::filesystem::path folder = std::filesystem::absolute("logs", error);
    platform::installCrashReporter({platform::pathToUtf8(folder), std::string(programVersion()), "VORN Anti-Cheat",
                                    kCrashNoticeBeforePath, kCrashNoticeAfterPath, notice});
}
