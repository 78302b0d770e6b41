#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace report {

inline constexpr const char* kUsage =
    "Uso: vorn-relatorio ARQUIVO.zip... | PASTA -o SAÍDA [--lista-de-vigilancia ARQUIVO] [--json ARQUIVO]\n"
    "       [--conhecidos ARQUIVO]\n"
    "     vorn-relatorio --resumir ARQUIVO.zip... | PASTA -o PASTA_DE_RESUMOS [--lista-de-vigilancia ARQUIVO]\n"
    "       [--conhecidos ARQUIVO]\n"
    "     vorn-relatorio --de-resumos PASTA_DE_RESUMOS... -o SAÍDA [--json ARQUIVO] [--conhecidos ARQUIVO]\n";

// "vorn-relatorio --help": what the tool does, in Portuguese.
std::string helpText();

// What a run does: the whole report, the summaries only, or the report from summaries made before.
enum class Mode { Report, Summarise, FromSummaries };

struct Arguments {
    bool help = false;
    Mode mode = Mode::Report;
    std::optional<std::filesystem::path> jsonLines;
    std::vector<std::filesystem::path> inputs; // archives and folders, as given
    std::filesystem::path output;
    std::optional<std::filesystem::path> watchList;
    std::optional<std::filesystem::path> knownSoftware; // the built-in list when absent
};

// The arguments after the program's name, in UTF-8. Throws std::invalid_argument
// with a Portuguese message for a usage error.
Arguments parseArguments(const std::vector<std::string>& args);

// The archives to read: each file given, and every ".zip" of each folder given
// (not its subfolders), in name order. Throws std::invalid_argument for an
// input that does not exist.
std::vector<std::filesystem::path> archivesToRead(const std::vector<std::filesystem::path>& inputs);

} // namespace report
