#include "report/command_line.h"

#include "platform/unicode.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace report {

std::string helpText() {
    return std::string(kUsage) +
           "\n"
           "Lê os arquivos de evidências (.zip) que o VORN Anti-Cheat envia ao fim de cada partida e\n"
           "escreve um relatório em HTML para os organizadores:\n"
           "  SAÍDA/index.html            todas as partidas lidas, as de maior pontuação primeiro;\n"
           "  SAÍDA/<arquivo>/index.html  uma página por partida: quem e o quê, as constatações e a linha\n"
           "                              do tempo das execuções, com capturas de tela, vídeos e listas;\n"
           "  SAÍDA/<arquivo>/resumo.json o resumo do arquivo: tudo o que o relatório usa dele;\n"
           "  SAÍDA/liga.html             a liga: programas vistos em poucas máquinas, executáveis iguais\n"
           "                              em poucos jogadores, janelas diferentes do habitual.\n"
           "\n"
           "Uma PASTA é lida por inteiro: todo arquivo .zip dentro dela (sem subpastas).\n"
           "\n"
           "Cada partida recebe uma pontuação: a soma das suas constatações distintas, pesadas pela\n"
           "força de cada regra e pela raridade na liga (o que muitas partidas mostram pesa menos).\n"
           "\n"
           "Cada arquivo é lido uma vez só: numa nova execução com a mesma SAÍDA, os arquivos de mesmo\n"
           "nome, tamanho e data de modificação são tomados dos seus resumos, sem abri-los de novo.\n"
           "\n"
           "Opções:\n"
           "  -o SAÍDA                      pasta onde o relatório é escrito (criada se não existir)\n"
           "  --lista-de-vigilancia ARQUIVO nomes de processos ou títulos de janelas a destacar: um nome\n"
           "                                ou padrão por linha (* e ?), # inicia um comentário, sem\n"
           "                                diferença entre maiúsculas e minúsculas\n"
           "  --conhecidos ARQUIVO          programas conhecidos (overlays de placa de vídeo, chat de voz,\n"
           "                                barra de jogo, medidores de FPS) e as janelas de costume deles,\n"
           "                                no lugar da lista embutida (programas-conhecidos.txt, que\n"
           "                                descreve o formato): uma entrada por linha,\n"
           "                                Programa | imagem=NOME | pasta=... | classe=... | titulo=...\n"
           "  --json ARQUIVO                grava as constatações de cada partida em ARQUIVO, uma linha\n"
           "                                JSON por partida, na ordem do índice\n"
           "  --resumir                     só resume os arquivos dados em PASTA_DE_RESUMOS (-o), sem\n"
           "                                escrever páginas: para dividir a leitura entre processos ou\n"
           "                                máquinas\n"
           "  --de-resumos                  escreve o relatório a partir das pastas de resumos dadas,\n"
           "                                sem ler nenhum arquivo .zip\n"
           "  -h, --help                    mostra esta ajuda\n"
           "\n"
           "Saída: 0 quando todos os arquivos foram lidos, 1 quando algum não pôde ser lido,\n"
           "2 para um erro de uso.\n";
}

namespace {

// An option that takes a value may be given once.
void setOnce(std::optional<std::filesystem::path>& slot, const std::string& option, std::filesystem::path value) {
    if (slot)
        throw std::invalid_argument("A opção " + option + " foi dada mais de uma vez.");
    slot = std::move(value);
}

// What the options ask together, once every one was read.
void checkTogether(const Arguments& arguments, bool outputGiven) {
    if (arguments.inputs.empty())
        throw std::invalid_argument("Nenhum arquivo ou pasta para ler.");
    if (!outputGiven || arguments.output.empty())
        throw std::invalid_argument("Falta a pasta de saída (-o SAÍDA).");
    if (arguments.mode == Mode::Summarise && arguments.jsonLines)
        throw std::invalid_argument("A opção --json não vale com --resumir: dê-a com --de-resumos.");
    if (arguments.mode == Mode::FromSummaries && arguments.watchList)
        throw std::invalid_argument("A opção --lista-de-vigilancia não vale com --de-resumos: dê-a com --resumir.");
}

} // namespace

Arguments parseArguments(const std::vector<std::string>& args) {
    Arguments arguments;
    std::optional<std::filesystem::path> output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto value = [&]() {
            if (i + 1 >= args.size())
                throw std::invalid_argument("A opção " + arg + " precisa de um valor.");
            return platform::pathFromUtf8(args[++i]);
        };
        if (arg == "-h" || arg == "--help") {
            arguments.help = true;
        } else if (arg == "-o") {
            setOnce(output, arg, value());
        } else if (arg == "--conhecidos") {
            setOnce(arguments.knownSoftware, arg, value());
        } else if (arg == "--lista-de-vigilancia") {
            setOnce(arguments.watchList, arg, value());
        } else if (arg == "--json") {
            setOnce(arguments.jsonLines, arg, value());
        } else if (arg == "--resumir" || arg == "--de-resumos") {
            if (arguments.mode != Mode::Report)
                throw std::invalid_argument("Dê só uma das opções --resumir e --de-resumos.");
            arguments.mode = arg == "--resumir" ? Mode::Summarise : Mode::FromSummaries;
        } else if (arg.starts_with("-") && arg.size() > 1) {
            throw std::invalid_argument("Opção desconhecida: " + arg);
        } else {
            arguments.inputs.push_back(platform::pathFromUtf8(arg));
        }
    }
    if (arguments.help)
        return arguments;
    if (output)
        arguments.output = *output;
    checkTogether(arguments, output.has_value());
    return arguments;
}

std::vector<std::filesystem::path> archivesToRead(const std::vector<std::filesystem::path>& inputs) {
    std::vector<std::filesystem::path> archives;
    for (const auto& input : inputs) {
        std::error_code error;
        if (std::filesystem::is_directory(input, error)) {
            std::vector<std::filesystem::path> found;
            for (const auto& item : std::filesystem::directory_iterator(input)) {
                std::string extension = platform::pathToUtf8(item.path().extension());
                std::transform(extension.begin(), extension.end(), extension.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                if (extension == ".zip" && item.is_regular_file(error))
                    found.push_back(item.path());
            }
            std::sort(found.begin(), found.end());
            archives.insert(archives.end(), found.begin(), found.end());
        } else if (std::filesystem::exists(input, error)) {
            archives.push_back(input);
        } else {
            throw std::invalid_argument("Não encontrado: " + platform::pathToUtf8(input));
        }
    }
    return archives;
}

} // namespace report
