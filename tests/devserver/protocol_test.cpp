// The service's answers to every exchange of the client, checked byte for byte.

#include "test_helpers.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace vorn::devserver::test;
using vorn::testsupport::DevService;
using vorn::testsupport::DevServiceOptions;
namespace fs = std::filesystem;

namespace {

const std::string kJson = "application/json; charset=utf-8";
const std::string kText = "text/plain; charset=utf-8";

std::string demoLoginAnswer() {
    return R"({"login_status":"login_correto","user_login":"demo@vorn.local","user_id":"1","nick_user":"DemoPlayer",)"
           R"("user_key":"vk-demo-7f3a9c21e5b84d06","user_steam":"76561198000000001","lista_jogos":[)"
           R"({"nome_jogo":"Counter Demo","pasta_cfg":")" +
           base64(demoGameFolder("counter-demo").string()) +
           R"(","gravar_video":"1","fps_video":"30"},)"
           R"({"nome_jogo":"Arena Demo","pasta_cfg":")" +
           base64(demoGameFolder("arena-demo").string()) +
           R"(","gravar_video":"0","fps_video":"30"},)"
           R"({"nome_jogo":"Corrida Noturna","pasta_cfg":")" +
           base64(demoGameFolder("corrida-noturna").string()) + R"(","gravar_video":"1","fps_video":"15"}]})";
}

TEST(DevserverVersion, OnlyTheCurrentUserAgentIsUpToDate) {
    DevService service;
    auto client = service.makeClient();
    struct Case {
        std::string agent;
        int status;
    };
    const std::vector<Case> cases = {
        {"VornAntiCheater1.6", 200},  {"VornAntiCheater1.5", 426}, {"vornanticheater1.6", 426},
        {"VornAntiCheater1.60", 426}, {"Mozilla/5.0", 426},        {"VornAntiCheater", 426},
    };
    for (const auto& c : cases) {
        const auto result = client->Get("/_data/versao.php", {{"User-Agent", c.agent}});
        ASSERT_TRUE(result) << c.agent;
        EXPECT_EQ(result->status, c.status) << c.agent;
        if (c.status == 200) {
            EXPECT_EQ(result->body, "");
            EXPECT_EQ(result->get_header_value("Content-Length"), "0");
        }
    }
}

TEST(DevserverLogin, AnswersEachAccountAndMistake) {
    DevService service;
    auto client = service.makeClient();
    struct Case {
        std::string label;
        std::string body;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"demo", formBody({{"email", "demo@vorn.local"}, {"senha", "demo1234"}, {"vorn", "vorn"}}), demoLoginAnswer()},
        {"no games", formBody({{"email", "semjogos@vorn.local"}, {"senha", "semjogos1"}, {"vorn", "vorn"}}),
         R"({"login_status":"login_correto","user_login":"semjogos@vorn.local","user_id":2,"nick_user":"SemJogos",)"
         R"("user_key":"vk-semjogos-0b6e44d1a9c3f278","user_steam":"76561198000000002","lista_jogos":null})"},
        {"empty list, password needing encoding",
         formBody({{"email", "especial@vorn.local"}, {"senha", "a+b &c=d%ção"}, {"vorn", "vorn"}}),
         R"({"login_status":"login_correto","user_login":"especial@vorn.local","user_id":"3","nick_user":"Especial",)"
         R"("user_key":"vk-especial-5d2c8e7f1a4b9036","user_steam":76561198000000003,"lista_jogos":[]})"},
        {"raw + is a blank", "email=especial%40vorn.local&senha=a+b+%26c%3Dd%25%C3%A7%C3%A3o&vorn=vorn",
         R"({"login_status":"login_incorreto"})"},
        {"wrong password", formBody({{"email", "demo@vorn.local"}, {"senha", "demo12345"}, {"vorn", "vorn"}}),
         R"({"login_status":"login_incorreto"})"},
        {"password case", formBody({{"email", "demo@vorn.local"}, {"senha", "DEMO1234"}, {"vorn", "vorn"}}),
         R"({"login_status":"login_incorreto"})"},
        {"untrimmed e-mail", formBody({{"email", " demo@vorn.local"}, {"senha", "demo1234"}, {"vorn", "vorn"}}),
         R"({"login_status":"login_incorreto"})"},
        {"unknown e-mail", formBody({{"email", "nobody@vorn.local"}, {"senha", "demo1234"}, {"vorn", "vorn"}}),
         R"({"login_status":"login_incorreto"})"},
        {"no vorn field", formBody({{"email", "demo@vorn.local"}, {"senha", "demo1234"}}),
         R"({"login_status":"requisicao_invalida"})"},
        {"wrong vorn value", formBody({{"email", "demo@vorn.local"}, {"senha", "demo1234"}, {"vorn", "VORN"}}),
         R"({"login_status":"requisicao_invalida"})"},
    };
    for (const auto& c : cases) {
        const auto result = postRaw(*client, "/_data/login.php", c.body, "application/x-www-form-urlencoded");
        ASSERT_TRUE(result) << c.label;
        EXPECT_EQ(result->status, 200) << c.label;
        EXPECT_EQ(result->get_header_value("Content-Type"), kJson) << c.label;
        EXPECT_EQ(result->body, c.answer) << c.label;
    }
}

TEST(DevserverLogin, GameMembersDecodeToTheDemoFolders) {
    DevService service;
    auto client = service.makeClient();
    const auto result =
        postForm(*client, "/_data/login.php", {{"email", "demo@vorn.local"}, {"senha", "demo1234"}, {"vorn", "vorn"}});
    ASSERT_TRUE(result);
    rapidjson::Document answer;
    answer.Parse(result->body.c_str());
    ASSERT_TRUE(answer.IsObject());
    const auto& games = answer["lista_jogos"];
    ASSERT_TRUE(games.IsArray());
    ASSERT_EQ(games.Size(), 3U);
    for (const auto& game : games.GetArray()) {
        ASSERT_EQ(game.MemberCount(), 4U);
        const auto member = game.MemberBegin();
        const std::string encoded = (member + 1)->value.GetString();
        std::string decoded(encoded.size(), '\0');
        const int length =
            EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                            reinterpret_cast<const unsigned char*>(encoded.data()), static_cast<int>(encoded.size()));
        ASSERT_GT(length, 0);
        decoded.resize(static_cast<std::size_t>(length) - std::count(encoded.begin(), encoded.end(), '='));
        const fs::path folder(decoded);
        EXPECT_TRUE(folder.is_absolute()) << decoded;
        EXPECT_TRUE(fs::is_directory(folder)) << decoded;
        EXPECT_EQ(folder, fs::canonical(folder)) << decoded;
    }
}

TEST(DevserverMatchCheck, AnswersEveryKeyOnBothPaths) {
    DevService service;
    auto client = service.makeClient();
    const std::string publicPath = "/_data/checkPartida.php";
    const std::string privatePath = "/_data/checkPartidaPV.php";
    struct Case {
        std::string path;
        std::string key;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {publicPath, "PUB_DEMO200", R"({"partida_status":"200","partida":"Final A","id":1001,"criador":"DemoPlayer"})"},
        {publicPath, "PUB_DEMO200N",
         R"({"partida_status":200,"partida":"Semifinal Pública","id":"1002","criador":"Organizador"})"},
        {publicPath, "PUB_DEMO301", R"({"partida_status":"301"})"},
        {publicPath, "PUB_DEMO302", R"({"partida_status":"302"})"},
        {publicPath, "PUB_DEMO404", R"({"partida_status":"404"})"},
        {publicPath, "NAO_EXISTE", R"({"partida_status":"404"})"},
        {publicPath, "", R"({"partida_status":"404"})"},
        {publicPath, " PUB_DEMO200", R"({"partida_status":"404"})"},
        {publicPath, "pub_demo200", R"({"partida_status":"404"})"},
        {publicPath, "PV_DEMO200", R"({"partida_status":"404"})"},
        {privatePath, "PV_DEMO200",
         R"({"partida_status":"200","partida":"Treino Privado","id":2001,"criador":"DemoPlayer"})"},
        {privatePath, "PV_DEMO200N",
         R"({"partida_status":200,"partida":"Desafio \"Noturno\" Privado","id":2002,"criador":"Organizador"})"},
        {privatePath, "PV_DEMO301", R"({"partida_status":"301"})"},
        {privatePath, "PV_DEMO302", R"({"partida_status":"302"})"},
        {privatePath, "PV_DEMO404", R"({"partida_status":"404"})"},
        {privatePath, "PV_NAO_EXISTE", R"({"partida_status":"404"})"},
        {privatePath, "PUB_DEMO200", R"({"partida_status":"404"})"},
    };
    for (const auto& c : cases) {
        const auto result = postForm(*client, c.path, {{"key_partida", c.key}, {"vorn", "vorn"}});
        ASSERT_TRUE(result) << c.path << " " << c.key;
        EXPECT_EQ(result->status, 200) << c.key;
        EXPECT_EQ(result->get_header_value("Content-Type"), kJson) << c.key;
        EXPECT_EQ(result->body, c.answer) << c.path << " " << c.key;
    }
    const auto withoutMarker = postForm(*client, publicPath, {{"key_partida", "PUB_DEMO200"}});
    ASSERT_TRUE(withoutMarker);
    EXPECT_EQ(withoutMarker->body, R"({"partida_status":"400"})");
}

TEST(DevserverUpload, StoresTheArchiveUnderTheUsersFolder) {
    DevService service;
    auto client = service.makeClient();
    struct Case {
        std::string path;
        std::string fileName;
        std::size_t size;
    };
    const std::vector<Case> cases = {
        {"/_data/uploadData.php", "AbCdEfGhIj.zip", 300 * 1024},
        {"/_data/uploadDataPV.php", "QwErTyUiOp.zip", 1},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        const auto bytes = randomBytes(c.size, static_cast<unsigned>(i + 1));
        const auto result = postUpload(*client, c.path, bytes, c.fileName, "DemoPlayer");
        ASSERT_TRUE(result) << c.fileName;
        EXPECT_EQ(result->body, "uploadOK") << c.fileName;
        EXPECT_EQ(result->get_header_value("Content-Type"), kText);

        EXPECT_EQ(service.uploadBytes("DemoPlayer", c.fileName), bytes);
        std::ifstream stored(service.dataDir() / "uploads" / "DemoPlayer" / c.fileName, std::ios::binary);
        const std::string onDisk((std::istreambuf_iterator<char>(stored)), std::istreambuf_iterator<char>());
        EXPECT_EQ(onDisk, bytes);
    }
    const auto uploads = service.uploads();
    ASSERT_EQ(uploads.size(), 2U);
    EXPECT_EQ(uploads[0].user, "DemoPlayer");
    EXPECT_EQ(uploads[0].storedName, "AbCdEfGhIj.zip");
    EXPECT_EQ(uploads[0].size, 300U * 1024);
    EXPECT_EQ(uploads[0].sha256, sha256(randomBytes(300 * 1024, 1)));
    EXPECT_EQ(uploads[1].storedName, "QwErTyUiOp.zip");
    EXPECT_EQ(uploads[1].sha256, sha256(randomBytes(1, 2)));
}

TEST(DevserverUpload, AcceptsAQuotedBoundaryAndPartHeadersInAnyOrder) {
    DevService service;
    auto client = service.makeClient();
    // Qt quotes the boundary, which holds Base64 characters, and writes Content-Type before Content-Disposition.
    const std::string boundary = "boundary_.oOo._MTM4+NDQ0/MjQ2NDU3MTI2OTYxNQ==";
    const std::string body = "--" + boundary +
                             "\r\n"
                             "Content-Type: application/octet-stream\r\n"
                             "Content-Disposition: form-data; name=\"file\"; filename=\"ZxCvBnMaSd.zip\"\r\n"
                             "\r\n"
                             "PK\x05\x06 not really a zip\r\n"
                             "--" +
                             boundary +
                             "\r\n"
                             "Content-Disposition: form-data; name=\"usuario\"\r\n"
                             "\r\n"
                             "DemoPlayer\r\n"
                             "--" +
                             boundary + "--\r\n";
    const auto result =
        postRaw(*client, "/_data/uploadData.php", body, "multipart/form-data; boundary=\"" + boundary + "\"");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->body, "uploadOK");
    EXPECT_EQ(service.uploadBytes("DemoPlayer", "ZxCvBnMaSd.zip"), "PK\x05\x06 not really a zip");
}

TEST(DevserverUpload, NeverUsesUnsafeNamesAsPaths) {
    DevService service;
    auto client = service.makeClient();
    struct Case {
        std::string fileName;
        std::string nick;
        std::string answer;
    };
    const std::string badFile = "uploadERRO: nome de arquivo inválido";
    const std::string badUser = "uploadERRO: nome de usuário inválido";
    const std::vector<Case> cases = {
        {"../evil.zip", "DemoPlayer", badFile},
        {"../../evil.zip", "DemoPlayer", badFile},
        {"a/evil.zip", "DemoPlayer", badFile},
        {"a\\evil.zip", "DemoPlayer", badFile},
        {"/tmp/evil.zip", "DemoPlayer", badFile},
        {"..", "DemoPlayer", badFile},
        {".evil.zip", "DemoPlayer", badFile},
        {"evil zip.zip", "DemoPlayer", badFile},
        {"evil\t.zip", "DemoPlayer", badFile},
        {"evilção.zip", "DemoPlayer", badFile},
        {std::string(101, 'e') + "", "DemoPlayer", badFile},
        {"fine.zip", "../DemoPlayer", badUser},
        {"fine.zip", "Demo/Player", badUser},
        {"fine.zip", "..", badUser},
        {"fine.zip", "", badUser},
        {"fine.zip", "Demo\x01Player", badUser},
        {"fine.zip", "Ninguem", "uploadERRO: usuário desconhecido"},
        {"fine.zip", "demoplayer", "uploadERRO: usuário desconhecido"},
    };
    for (const auto& c : cases) {
        const auto result = postUpload(*client, "/_data/uploadData.php", "evil bytes", c.fileName, c.nick);
        ASSERT_TRUE(result) << c.fileName << " " << c.nick;
        EXPECT_EQ(result->body, c.answer) << c.fileName << " " << c.nick;
    }
    EXPECT_TRUE(service.uploads().empty());
    // "../" twice from the user's folder reaches the data folder itself; nothing may have landed there either.
    for (const auto& entry : fs::recursive_directory_iterator(service.dataDir())) {
        EXPECT_NE(entry.path().filename(), "evil.zip") << entry.path();
        EXPECT_NE(entry.path().filename(), "fine.zip") << entry.path();
    }
    for (const auto& entry : fs::recursive_directory_iterator(service.dataDir() / "uploads")) {
        EXPECT_TRUE(entry.is_directory()) << entry.path();
    }
}

TEST(DevserverUpload, RefusesIncompleteRequests) {
    DevService service;
    auto client = service.makeClient();
    struct Case {
        std::string label;
        httplib::MultipartFormDataItems items;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"no file part", {{"usuario", "DemoPlayer", "", ""}}, "uploadERRO: arquivo ausente"},
        {"file part without a file name",
         {{"file", "bytes", "", "application/octet-stream"}, {"usuario", "DemoPlayer", "", ""}},
         "uploadERRO: arquivo ausente"},
        {"no usuario", {{"file", "bytes", "a.zip", "application/octet-stream"}}, "uploadERRO: usuário ausente"},
        {"two files",
         {{"file", "one", "a.zip", "application/octet-stream"},
          {"file", "two", "b.zip", "application/octet-stream"},
          {"usuario", "DemoPlayer", "", ""}},
         "uploadERRO: mais de um arquivo enviado"},
        {"empty file",
         {{"file", "", "a.zip", "application/octet-stream"}, {"usuario", "DemoPlayer", "", ""}},
         "uploadERRO: arquivo vazio"},
    };
    for (const auto& c : cases) {
        const auto result = client->Post("/_data/uploadData.php", clientHeaders(), c.items);
        ASSERT_TRUE(result) << c.label;
        EXPECT_EQ(result->body, c.answer) << c.label;
    }
    EXPECT_TRUE(service.uploads().empty());
}

TEST(DevserverUpload, RefusesArchivesOverTheLimit) {
    DevServiceOptions options;
    options.extraArguments = {"--max-upload-bytes", "1024"};
    DevService service(options);
    auto client = service.makeClient();
    const auto atLimit = postUpload(*client, "/_data/uploadData.php", std::string(1024, 'a'), "ok.zip", "DemoPlayer");
    ASSERT_TRUE(atLimit);
    EXPECT_EQ(atLimit->body, "uploadOK");
    const auto overLimit =
        postUpload(*client, "/_data/uploadData.php", std::string(1025, 'b'), "big.zip", "DemoPlayer");
    ASSERT_TRUE(overLimit);
    EXPECT_EQ(overLimit->body, "uploadERRO: arquivo maior que o limite de 1024 bytes");

    const auto uploads = service.uploads();
    ASSERT_EQ(uploads.size(), 1U);
    EXPECT_EQ(uploads[0].storedName, "ok.zip");
    EXPECT_TRUE(fs::is_empty(service.dataDir() / "uploads" / ".incoming"));
}

class DevserverValidation : public ::testing::Test {
protected:
    void SetUp() override {
        m_client = m_service.makeClient();
        const auto uploaded =
            postUpload(*m_client, "/_data/uploadData.php", "zip bytes", "AbCdEfGhIj.zip", "DemoPlayer");
        ASSERT_TRUE(uploaded);
        ASSERT_EQ(uploaded->body, "uploadOK");
    }

    static Fields fields(const std::string& match, const std::string& creator) {
        return {
            {"key", kDemoKey}, {"partida", match}, {"criador", creator}, {"dados", "AbCdEfGhIj.zip"}, {"vorn", "vorn"}};
    }

    DevService m_service;
    std::unique_ptr<httplib::SSLClient> m_client;
};

TEST_F(DevserverValidation, AcceptsAStoredArchiveForTheRightMatchAndPath) {
    struct Case {
        std::string path;
        std::string match;
        std::string creator;
    };
    const std::vector<Case> cases = {
        {"/_data/uploadData.php", "1001", "DemoPlayer"},
        {"/_data/uploadData.php", "1002", "Organizador"},
        {"/_data/uploadDataPV.php", "2001", "DemoPlayer"},
        {"/_data/uploadDataPV.php", "2002", "Organizador"},
    };
    for (const auto& c : cases) {
        const auto result = postForm(*m_client, c.path, fields(c.match, c.creator));
        ASSERT_TRUE(result) << c.match;
        EXPECT_EQ(result->body, "dadosOK") << c.match;
        EXPECT_EQ(result->get_header_value("Content-Type"), kText);
    }
    const auto records = m_service.validations();
    ASSERT_EQ(records.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_TRUE(records[i].accepted);
        EXPECT_EQ(records[i].user, "DemoPlayer");
        EXPECT_EQ(records[i].path, cases[i].path);
        EXPECT_EQ(records[i].match, cases[i].match);
        EXPECT_EQ(records[i].file, "AbCdEfGhIj.zip");
        EXPECT_EQ(records[i].result, "dadosOK");
    }
}

TEST_F(DevserverValidation, RefusesEveryMismatch) {
    const std::string publicPath = "/_data/uploadData.php";
    const std::string privatePath = "/_data/uploadDataPV.php";
    auto with = [](Fields base, const std::string& name, const std::string& value) {
        for (auto& field : base) {
            if (field.first == name) {
                field.second = value;
            }
        }
        return base;
    };
    struct Case {
        std::string label;
        std::string path;
        Fields fields;
        std::string answer;
    };
    const auto good = fields("1001", "DemoPlayer");
    const std::vector<Case> cases = {
        {"unknown key", publicPath, with(good, "key", "vk-nao-existe"), "dadosERRO: chave de usuário inválida"},
        {"empty key", publicPath, with(good, "key", ""), "dadosERRO: chave de usuário inválida"},
        {"another user's key", publicPath, with(good, "key", "vk-semjogos-0b6e44d1a9c3f278"),
         "dadosERRO: arquivo de dados não encontrado"},
        {"unknown match", publicPath, with(good, "partida", "9999"), "dadosERRO: partida desconhecida"},
        {"match never set", publicPath, with(good, "partida", "0"), "dadosERRO: partida desconhecida"},
        {"match not a number", publicPath, with(good, "partida", "1001x"), "dadosERRO: partida desconhecida"},
        {"wrong creator", publicPath, with(good, "criador", "Organizador"), "dadosERRO: criador não confere"},
        {"creator case", publicPath, with(good, "criador", "demoplayer"), "dadosERRO: criador não confere"},
        {"unknown file", publicPath, with(good, "dados", "Missing.zip"), "dadosERRO: arquivo de dados não encontrado"},
        {"file path", publicPath, with(good, "dados", "../DemoPlayer/AbCdEfGhIj.zip"),
         "dadosERRO: arquivo de dados não encontrado"},
        {"public match on the private path", privatePath, good,
         "dadosERRO: partida pública validada pelo caminho privado"},
        {"private match on the public path", publicPath, fields("2001", "DemoPlayer"),
         "dadosERRO: partida privada validada pelo caminho público"},
        {"no vorn field", publicPath, Fields(good.begin(), good.end() - 1),
         "dadosERRO: campo vorn ausente ou inválido"},
    };
    for (const auto& c : cases) {
        const auto result = postForm(*m_client, c.path, c.fields);
        ASSERT_TRUE(result) << c.label;
        EXPECT_EQ(result->body, c.answer) << c.label;
    }
    const auto records = m_service.validations();
    ASSERT_EQ(records.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_FALSE(records[i].accepted) << cases[i].label;
        EXPECT_EQ(records[i].result, cases[i].answer) << cases[i].label;
    }
}

TEST(DevserverPages, StatusPageListsUploadsAndValidations) {
    DevService service;
    auto client = service.makeClient();
    ASSERT_EQ(postUpload(*client, "/_data/uploadData.php", "12345", "AbCdEfGhIj.zip", "DemoPlayer")->body, "uploadOK");
    ASSERT_EQ(postForm(*client, "/_data/uploadData.php",
                       {{"key", kDemoKey},
                        {"partida", "1001"},
                        {"criador", "<b>x</b>"},
                        {"dados", "AbCdEfGhIj.zip"},
                        {"vorn", "vorn"}})
                  ->body,
              "dadosERRO: criador não confere");
    const auto page = client->Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    for (const std::string fragment :
         {"<td>DemoPlayer</td><td>AbCdEfGhIj.zip</td><td>5</td>", "<td>1001</td><td>AbCdEfGhIj.zip</td>",
          "dadosERRO: criador não confere", "demo@vorn.local", "PV_DEMO200", "manual.html"}) {
        EXPECT_NE(page->body.find(fragment), std::string::npos) << fragment;
    }
    EXPECT_EQ(page->body.find("<b>x</b>"), std::string::npos);
}

TEST(DevserverPages, ManualDescribesTheClientInPortuguese) {
    DevService service;
    auto client = service.makeClient();
    const auto page = client->Get("/manual.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    for (const std::string fragment : {"<html lang=\"pt-BR\">",
                                       "<meta charset=\"utf-8\">",
                                       "ENTRAR",
                                       "Lembrar login",
                                       "Colar",
                                       "Validar chave",
                                       "Iniciar partida",
                                       "Finalizar partida",
                                       "PV_",
                                       "lista de janelas",
                                       "lista de processos",
                                       "captura da tela",
                                       "8 segundos",
                                       "logs",
                                       "Site &gt; Acessar",
                                       "Programa &gt; Terminal",
                                       "Verificar Versão",
                                       "Programa &gt; Manual",
                                       "Sair &gt; Encerrar Aplicação",
                                       "Privacidade"}) {
        EXPECT_NE(page->body.find(fragment), std::string::npos) << fragment;
    }
}

TEST(DevserverHttp, AnswersGoOutUncompressed) {
    DevService service;
    auto client = service.makeClient();
    client->set_decompress(false);
    httplib::Headers headers = clientHeaders();
    headers.emplace("Accept-Encoding", "gzip, deflate, br");
    const auto login =
        client->Post("/_data/login.php", headers, formBody({{"email", "x@y"}, {"senha", "z"}, {"vorn", "vorn"}}),
                     "application/x-www-form-urlencoded");
    const auto upload = client->Post("/_data/uploadData.php", headers,
                                     httplib::MultipartFormDataItems{{"usuario", "DemoPlayer", "", ""}});
    const auto manual = client->Get("/manual.html", headers);
    const auto status = client->Get("/", headers);
    for (const auto* result : {&login, &upload, &manual, &status}) {
        ASSERT_TRUE(*result);
        EXPECT_FALSE((*result)->has_header("Content-Encoding"));
    }
    EXPECT_EQ(login->body, R"({"login_status":"login_incorreto"})");
    EXPECT_EQ(upload->body, "uploadERRO: arquivo ausente");
}

TEST(DevserverHttp, RefusesWrongMethodsBodiesAndPaths) {
    DevService service;
    auto client = service.makeClient();
    struct Case {
        std::string label;
        httplib::Result result;
        int status;
        std::string allow;
    };
    std::vector<Case> cases;
    cases.push_back({"GET login", client->Get("/_data/login.php", clientHeaders()), 405, "POST"});
    cases.push_back({"POST version", client->Post("/_data/versao.php", clientHeaders(), "", "text/plain"), 405, "GET"});
    cases.push_back(
        {"PUT upload", client->Put("/_data/uploadData.php", clientHeaders(), "x", "text/plain"), 405, "POST"});
    cases.push_back({"POST status page", client->Post("/", clientHeaders(), "", "text/plain"), 405, "GET"});
    cases.push_back({"unknown path", client->Get("/_data/nada.php", clientHeaders()), 404, ""});
    cases.push_back({"control without --test-control is just a path", client->Get("/_control2/requests"), 404, ""});
    cases.push_back(
        {"login as JSON",
         client->Post("/_data/login.php", clientHeaders(), R"({"email":"demo@vorn.local"})", "application/json"), 400,
         ""});
    cases.push_back({"match check as multipart",
                     client->Post("/_data/checkPartida.php", clientHeaders(),
                                  httplib::MultipartFormDataItems{{"key_partida", "PUB_DEMO200", "", ""},
                                                                  {"vorn", "vorn", "", ""}}),
                     400, ""});
    for (const auto& c : cases) {
        ASSERT_TRUE(c.result) << c.label;
        EXPECT_EQ(c.result->status, c.status) << c.label;
        EXPECT_EQ(c.result->get_header_value("Allow"), c.allow) << c.label;
    }
}

} // namespace
