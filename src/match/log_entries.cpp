#include "match/log_entries.h"

namespace log_entries {
namespace {

constexpr std::string_view kLfCr = "\n\r";

std::string join(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts)
        text += part;
    return text;
}

} // namespace

std::string programStart(std::string_view timeStamp, std::string_view ipText, std::string_view osText) {
    return join(
        {"[Programa iniciado:] ", timeStamp, " ", kLfCr, "[IP: ", ipText, "]", " [SO: ", osText, " ]", kLfCr, kLfCr});
}

std::string signIn(std::string_view userLogin, std::string_view userNick, std::string_view userSteam,
                   std::string_view timeStamp) {
    return join({"[Login de usuário:] [", userLogin, " | ", userNick, " | ", userSteam, " ] ", timeStamp, kLfCr});
}

std::string matchLoaded(std::string_view matchName, std::string_view timeStamp) {
    return join({"[Partida carregada:] [", matchName, "] ", timeStamp, kLfCr});
}

std::string gameSelected(std::string_view gameName) {
    return join({"[Jogo Selecionado:] ", gameName});
}

std::string matchStart(std::string_view timeStamp) {
    return join({"[Inicio de partida] ", timeStamp, kLfCr});
}

std::string monitoringTick(std::string_view timeStamp) {
    return join({timeStamp, " Adicionando informações de partida ", kLfCr});
}

std::string matchFinish(std::string_view timeStamp) {
    return join({"\r\n[Partida finalizada] ", timeStamp});
}

std::string sessionResumed(std::string_view interruptedTimeStamp, std::string_view resumedTimeStamp) {
    return join({"[Sessão interrompida:] ", interruptedTimeStamp, " [Sessão retomada:] ", resumedTimeStamp, kLfCr});
}

} // namespace log_entries
