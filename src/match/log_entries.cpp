#include "match/log_entries.h"

namespace log_entries {
namespace {

constexpr std::string_view kLfCr = "\n\r";

// Every label once, for the writers and the readers alike.
constexpr std::string_view kProgramStart = "[Programa iniciado:] ";
constexpr std::string_view kSignIn = "[Login de usuário:] [";
constexpr std::string_view kSignInSeparator = " | ";
constexpr std::string_view kSignInEnd = " ] ";
constexpr std::string_view kMatchLoaded = "[Partida carregada:] [";
constexpr std::string_view kMatchLoadedEnd = "] ";
constexpr std::string_view kGameSelected = "[Jogo Selecionado:] ";
constexpr std::string_view kMatchStart = "[Inicio de partida] ";
constexpr std::string_view kMonitoringTick = " Adicionando informações de partida ";
constexpr std::string_view kMatchFinish = "[Partida finalizada] ";
constexpr std::string_view kInterrupted = "[Sessão interrompida:] ";
constexpr std::string_view kResumed = " [Sessão retomada:] ";

constexpr std::size_t kTimeStampSize = 19; // "[dd/mm/yy hh:MM:ss]"

std::string join(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts)
        text += part;
    return text;
}

// The line without `prefix`, or empty when it does not begin with it.
std::optional<std::string_view> after(std::string_view line, std::string_view prefix) {
    if (!line.starts_with(prefix))
        return std::nullopt;
    return line.substr(prefix.size());
}

std::string_view lastStamp(std::string_view text) {
    return text.size() >= kTimeStampSize ? text.substr(text.size() - kTimeStampSize) : std::string_view{};
}

} // namespace

std::string programStart(std::string_view timeStamp, std::string_view ipText, std::string_view osText) {
    return join({kProgramStart, timeStamp, " ", kLfCr, "[IP: ", ipText, "]", " [SO: ", osText, " ]", kLfCr, kLfCr});
}

std::string signIn(std::string_view userLogin, std::string_view userNick, std::string_view userSteam,
                   std::string_view timeStamp) {
    return join(
        {kSignIn, userLogin, kSignInSeparator, userNick, kSignInSeparator, userSteam, kSignInEnd, timeStamp, kLfCr});
}

std::string matchLoaded(std::string_view matchName, std::string_view timeStamp) {
    return join({kMatchLoaded, matchName, kMatchLoadedEnd, timeStamp, kLfCr});
}

std::string gameSelected(std::string_view gameName) {
    return join({kGameSelected, gameName});
}

std::string matchStart(std::string_view timeStamp) {
    return join({kMatchStart, timeStamp, kLfCr});
}

std::string monitoringTick(std::string_view timeStamp) {
    return join({timeStamp, kMonitoringTick, kLfCr});
}

std::string matchFinish(std::string_view timeStamp) {
    return join({"\r\n", kMatchFinish, timeStamp});
}

std::string sessionResumed(std::string_view interruptedTimeStamp, std::string_view resumedTimeStamp) {
    return join({kInterrupted, interruptedTimeStamp, kResumed, resumedTimeStamp, kLfCr});
}

std::optional<ReadEntry> readLine(std::string_view line) {
    if (auto rest = after(line, kProgramStart)) {
        // The stamp is followed by one space.
        if (rest->size() == kTimeStampSize + 1 && rest->back() == ' ')
            return ReadEntry{EntryKind::ProgramStart, {std::string(rest->substr(0, kTimeStampSize))}};
        return std::nullopt;
    }
    if (auto rest = after(line, kSignIn)) {
        const std::string_view stamp = lastStamp(*rest);
        if (stamp.empty() || rest->size() < kSignInEnd.size() + kTimeStampSize)
            return std::nullopt;
        std::string_view fields = rest->substr(0, rest->size() - kTimeStampSize);
        if (!fields.ends_with(kSignInEnd))
            return std::nullopt;
        fields.remove_suffix(kSignInEnd.size());
        // A value may hold the separator itself: the login ends at the first, the Steam name begins after the last.
        const std::size_t first = fields.find(kSignInSeparator);
        const std::size_t last = fields.rfind(kSignInSeparator);
        if (first == std::string_view::npos || first == last)
            return std::nullopt;
        return ReadEntry{
            EntryKind::SignIn,
            {std::string(fields.substr(0, first)),
             std::string(fields.substr(first + kSignInSeparator.size(), last - first - kSignInSeparator.size())),
             std::string(fields.substr(last + kSignInSeparator.size())), std::string(stamp)}};
    }
    if (auto rest = after(line, kMatchLoaded)) {
        const std::string_view stamp = lastStamp(*rest);
        const std::string_view name = rest->substr(0, rest->size() - stamp.size());
        if (stamp.empty() || !name.ends_with(kMatchLoadedEnd))
            return std::nullopt;
        return ReadEntry{EntryKind::MatchLoaded,
                         {std::string(name.substr(0, name.size() - kMatchLoadedEnd.size())), std::string(stamp)}};
    }
    if (auto rest = after(line, kGameSelected))
        return ReadEntry{EntryKind::GameSelected, {std::string(*rest)}};
    if (auto rest = after(line, kMatchStart))
        return ReadEntry{EntryKind::MatchStart, {std::string(*rest)}};
    if (auto rest = after(line, kMatchFinish))
        return ReadEntry{EntryKind::MatchFinish, {std::string(*rest)}};
    if (auto rest = after(line, kInterrupted)) {
        const std::size_t at = rest->find(kResumed);
        if (at == std::string_view::npos)
            return std::nullopt;
        return ReadEntry{EntryKind::SessionResumed,
                         {std::string(rest->substr(0, at)), std::string(rest->substr(at + kResumed.size()))}};
    }
    if (line.size() == kTimeStampSize + kMonitoringTick.size() && line.substr(kTimeStampSize) == kMonitoringTick)
        return ReadEntry{EntryKind::MonitoringTick, {std::string(line.substr(0, kTimeStampSize))}};
    return std::nullopt;
}

} // namespace log_entries
