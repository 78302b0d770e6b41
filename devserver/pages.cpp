#include "pages.h"
#include "base/html_escape.h"

#include "text_codec.h"

namespace vorn::devserver {

namespace {

std::string cell(std::string_view text) {
    return "<td>" + base::escapeText(text) + "</td>";
}

std::string matchKind(const Match& match) {
    return match.isPrivate() ? "privada" : "pública";
}

} // namespace

std::string statusPage(const Seed& seed, const std::vector<StoredUpload>& uploads,
                       const std::vector<ValidationRecord>& validations) {
    std::string html;
    html += "<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<title>Serviço de desenvolvimento Vorn</title>\n"
            "<style>body{font-family:sans-serif;margin:2em;color:#222}"
            "table{border-collapse:collapse;margin-bottom:2em}"
            "th,td{border:1px solid #999;padding:4px 8px;text-align:left}"
            "th{background:#e8ecf4}.ok{color:#186a1e}.erro{color:#a11}</style>\n"
            "</head>\n<body>\n<h1>Serviço de desenvolvimento Vorn</h1>\n"
            "<p>Serviço local para desenvolver e testar o cliente. <a href=\"manual.html\">Manual do cliente</a></p>\n";

    html += "<h2>Envios (" + std::to_string(uploads.size()) + ")</h2>\n";
    if (uploads.empty()) {
        html += "<p>Nenhum arquivo recebido.</p>\n";
    } else {
        html += "<table>\n<tr><th>Usuário</th><th>Arquivo</th><th>Tamanho (bytes)</th><th>Recebido em</th>"
                "<th>SHA-256</th></tr>\n";
        for (auto it = uploads.rbegin(); it != uploads.rend(); ++it) {
            html += "<tr>" + cell(it->user) + cell(it->storedName) + cell(std::to_string(it->size)) + cell(it->time) +
                    cell(it->sha256) + "</tr>\n";
        }
        html += "</table>\n";
    }

    html += "<h2>Validações (" + std::to_string(validations.size()) + ")</h2>\n";
    if (validations.empty()) {
        html += "<p>Nenhuma validação recebida.</p>\n";
    } else {
        html += "<table>\n<tr><th>Hora</th><th>Usuário</th><th>Partida</th><th>Arquivo</th><th>Caminho</th>"
                "<th>Resultado</th></tr>\n";
        for (auto it = validations.rbegin(); it != validations.rend(); ++it) {
            html += "<tr>" + cell(it->time) + cell(it->user.empty() ? "(chave desconhecida)" : it->user) +
                    cell(it->match) + cell(it->file) + cell(it->path) + "<td class=\"" +
                    (it->accepted ? "ok" : "erro") + "\">" + base::escapeText(it->result) + "</td></tr>\n";
        }
        html += "</table>\n";
    }

    html += "<h2>Contas de demonstração</h2>\n<table>\n<tr><th>E-mail</th><th>Senha</th><th>Apelido</th>"
            "<th>Jogos</th></tr>\n";
    for (const auto& account : seed.accounts) {
        std::string games = "(nenhuma lista)";
        if (account.games) {
            games.clear();
            for (const auto& name : *account.games) {
                games += (games.empty() ? "" : ", ") + name;
            }
            if (games.empty()) {
                games = "(lista vazia)";
            }
        }
        html += "<tr>" + cell(account.email) + cell(account.password) + cell(account.nick) + cell(games) + "</tr>\n";
    }
    html += "</table>\n";

    html += "<h2>Chaves de partida</h2>\n<table>\n<tr><th>Chave</th><th>Tipo</th><th>Situação</th><th>Partida</th>"
            "<th>Número</th><th>Criador</th></tr>\n";
    for (const auto& match : seed.matches) {
        html += "<tr>" + cell(match.key) + cell(matchKind(match)) + cell(match.status.text) + cell(match.name) +
                cell(match.id ? match.id->text : "") + cell(match.creator) + "</tr>\n";
    }
    html += "</table>\n<p>Chaves não listadas respondem 404.</p>\n</body>\n</html>\n";
    return html;
}

} // namespace vorn::devserver
