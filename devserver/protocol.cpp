#include "protocol.h"
#include "base/base64.h"

#include "json.h"
#include "text_codec.h"
#include "timestamp.h"

namespace vorn::devserver {

namespace {

constexpr std::size_t kMaxFileNameLength = 100;
constexpr std::size_t kMaxNickLength = 64;

bool hasVornMarker(const std::vector<FormField>& form) {
    return formValue(form, "vorn") == "vorn";
}

Answer json(const rapidjson::StringBuffer& buffer) {
    return Answer{200, jsonText(buffer), std::string(kJsonType)};
}

Answer loginStatus(std::string_view status) {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writeMember(writer, "login_status", status);
    writer.EndObject();
    return json(buffer);
}

Answer matchStatus(const JsonScalar& status) {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writeMember(writer, "partida_status", status);
    writer.EndObject();
    return json(buffer);
}

Answer word(std::string text) {
    return Answer{200, std::move(text), std::string(kTextType)};
}

} // namespace

Protocol::Protocol(Seed seed, UploadStore& uploads) : m_seed(std::move(seed)), m_uploads(uploads) {}

Answer Protocol::version(std::string_view userAgent) const {
    // The client says nothing about its version except through its user agent.
    if (userAgent == kCurrentClientAgent) {
        return Answer{200, "", std::string(kTextType)};
    }
    return Answer{426, "Cliente desatualizado: atualize o programa.", std::string(kTextType)};
}

Answer Protocol::login(const std::vector<FormField>& form) const {
    if (!hasVornMarker(form)) {
        return loginStatus("requisicao_invalida");
    }
    const auto email = formValue(form, "email");
    const auto password = formValue(form, "senha");
    const Account* account = email ? m_seed.accountByEmail(*email) : nullptr;
    if (account == nullptr || password != account->password) {
        return loginStatus("login_incorreto");
    }

    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writeMember(writer, "login_status", "login_correto");
    writeMember(writer, "user_login", account->login);
    writeMember(writer, "user_id", account->id);
    writeMember(writer, "nick_user", account->nick);
    writeMember(writer, "user_key", account->key);
    writeMember(writer, "user_steam", account->steam);
    writeKey(writer, "lista_jogos");
    if (!account->games) {
        writer.Null();
    } else {
        writer.StartArray();
        for (const auto& name : *account->games) {
            const Game* game = m_seed.game(name);
            // The client reads game members by position: name, folder, video flag, frame rate.
            writer.StartObject();
            writeMember(writer, "nome_jogo", game->name);
            writeMember(writer, "pasta_cfg", base::base64Encode(game->folder.string()));
            writeMember(writer, "gravar_video", game->video);
            writeMember(writer, "fps_video", game->fps);
            writer.EndObject();
        }
        writer.EndArray();
    }
    writer.EndObject();
    return json(buffer);
}

Answer Protocol::checkMatch(const std::vector<FormField>& form, bool privatePath) const {
    if (!hasVornMarker(form)) {
        return matchStatus(JsonScalar{"400", false});
    }
    const auto key = formValue(form, "key_partida");
    const Match* match = key ? m_seed.matchByKey(*key) : nullptr;
    if (match == nullptr || match->isPrivate() != privatePath) {
        return matchStatus(JsonScalar{"404", false});
    }
    if (match->status.text != "200") {
        return matchStatus(match->status);
    }
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writeMember(writer, "partida_status", match->status);
    writeMember(writer, "partida", match->name);
    writeMember(writer, "id", *match->id);
    writeMember(writer, "criador", match->creator);
    writer.EndObject();
    return json(buffer);
}

Answer Protocol::upload(const UploadRequest& request) {
    if (request.fileParts == 0 || request.file == nullptr) {
        return word("uploadERRO: arquivo ausente");
    }
    if (request.fileParts > 1) {
        return word("uploadERRO: mais de um arquivo enviado");
    }
    if (!request.user) {
        return word("uploadERRO: usuário ausente");
    }
    // Neither name comes from a trusted source; both become path components only after this check.
    if (!isSafeName(request.fileName, kMaxFileNameLength)) {
        return word("uploadERRO: nome de arquivo inválido");
    }
    if (!isSafeName(*request.user, kMaxNickLength)) {
        return word("uploadERRO: nome de usuário inválido");
    }
    if (m_seed.accountByNick(*request.user) == nullptr) {
        return word("uploadERRO: usuário desconhecido");
    }
    if (request.file->tooBig()) {
        return word("uploadERRO: arquivo maior que o limite de " + std::to_string(m_uploads.maxBytes()) + " bytes");
    }
    if (request.file->size() == 0) {
        return word("uploadERRO: arquivo vazio");
    }
    if (request.file->failed()) {
        return word("uploadERRO: falha ao gravar o arquivo");
    }
    try {
        m_uploads.store(*request.file, *request.user, request.fileName);
    } catch (const std::exception&) {
        return word("uploadERRO: falha ao gravar o arquivo");
    }
    return word("uploadOK");
}

std::string Protocol::validationFailure(const std::vector<FormField>& form, bool privatePath, std::string& user) const {
    if (!hasVornMarker(form)) {
        return "campo vorn ausente ou inválido";
    }
    const auto key = formValue(form, "key");
    const Account* account = key ? m_seed.accountByKey(*key) : nullptr;
    if (account == nullptr) {
        return "chave de usuário inválida";
    }
    user = account->nick;
    const auto matchText = formValue(form, "partida");
    const auto matchId = matchText ? parseInt32(*matchText) : std::nullopt;
    const Match* match = matchId ? m_seed.matchById(*matchId) : nullptr;
    if (match == nullptr) {
        return "partida desconhecida";
    }
    if (match->status.text != "200") {
        return "partida não liberada";
    }
    if (match->isPrivate() && !privatePath) {
        return "partida privada validada pelo caminho público";
    }
    if (!match->isPrivate() && privatePath) {
        return "partida pública validada pelo caminho privado";
    }
    if (formValue(form, "criador") != match->creator) {
        return "criador não confere";
    }
    const auto file = formValue(form, "dados");
    if (!file || !isSafeName(*file, kMaxFileNameLength) || !m_uploads.find(account->nick, *file)) {
        return "arquivo de dados não encontrado";
    }
    return {};
}

Answer Protocol::validate(const std::vector<FormField>& form, bool privatePath, const std::string& path) {
    ValidationRecord record;
    record.time = localTimestamp();
    record.path = path;
    record.key = formValue(form, "key").value_or("");
    record.match = formValue(form, "partida").value_or("");
    record.creator = formValue(form, "criador").value_or("");
    record.file = formValue(form, "dados").value_or("");
    const auto failure = validationFailure(form, privatePath, record.user);
    record.accepted = failure.empty();
    record.result = record.accepted ? "dadosOK" : "dadosERRO: " + failure;
    auto answer = word(record.result);
    const std::lock_guard lock(m_mutex);
    m_validations.push_back(std::move(record));
    return answer;
}

std::vector<ValidationRecord> Protocol::validations() const {
    const std::lock_guard lock(m_mutex);
    return m_validations;
}

std::string Protocol::validationsJson() const {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartArray();
    for (const auto& record : validations()) {
        writer.StartObject();
        writeMember(writer, "time", record.time);
        writeMember(writer, "path", record.path);
        writeMember(writer, "key", record.key);
        writeMember(writer, "user", record.user);
        writeMember(writer, "partida", record.match);
        writeMember(writer, "criador", record.creator);
        writeMember(writer, "dados", record.file);
        writeMember(writer, "result", record.result);
        writeKey(writer, "accepted");
        writer.Bool(record.accepted);
        writer.EndObject();
    }
    writer.EndArray();
    return jsonText(buffer);
}

} // namespace vorn::devserver
