#include "probes/extended_evidence.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace probes;

ExtendedEvidence smallEvidence() {
    ExtendedEvidence evidence;
    evidence.platform = "windows";
    evidence.takenAt = "2026-08-22T15:17:20.042Z";
    evidence.hashSizeLimit = 536870912;
    EvidenceWindow window;
    window.zOrder = 0;
    window.processId = 4242;
    window.imagePath = "C:\\Temp\\x\\svchost.exe";
    window.title = "";
    window.className = "Sobreposição";
    window.rectangle = {-8, 0, 1928, 1080};
    window.monitor = 0;
    window.topmost = true;
    window.layered = true;
    window.alpha = 128;
    window.clickThrough = true;
    window.toolWindow = false;
    window.minimised = false;
    window.cloaked = std::nullopt;
    window.overrideRedirect = std::nullopt;
    window.displayAffinity = DisplayAffinity::ExcludeFromCapture;
    evidence.windows.push_back(window);
    EvidenceProcess process;
    process.processId = 4242;
    process.parentId = 1;
    process.name = "svchost.exe";
    process.imagePath = "C:\\Temp\\x\\svchost.exe";
    process.startedAt = "2026-08-22T15:10:00.500Z";
    EvidenceProcess closed;
    closed.processId = 8;
    closed.name = "System";
    closed.imagePathError = "Acesso negado";
    evidence.processes = {process, closed};
    evidence.images.push_back({"C:\\Temp\\x\\svchost.exe",
                               ImageState::Hashed,
                               3,
                               "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
                               std::nullopt,
                               std::nullopt,
                               {}});
    evidence.images.push_back(
        {"C:\\Jogo\\jogo.exe", ImageState::TooLarge, 600000000, std::nullopt, std::nullopt, std::nullopt, {}});
    evidence.images.push_back(
        {"C:\\x.exe", ImageState::Unreadable, std::nullopt, std::nullopt, "Acesso negado", std::nullopt, {}});
    for (EvidenceImage& image : evidence.images)
        image.seenAt = evidence.takenAt;
    return evidence;
}

// With what the format's second version added.
ExtendedEvidence smallEvidenceOfVersion2() {
    ExtendedEvidence evidence = smallEvidence();
    evidence.windows[0].processIdFromServer = true;
    evidence.windows[0].declaredProcessId = 1;
    evidence.images[1].seenAt = "2026-08-22T15:12:00.000Z";
    evidence.images[0].signature =
        ImageSignature{SignatureVerdict::UntrustedRoot, SignatureKind::Embedded, "Assinante de teste Ltda.",
                       "Uma cadeia de certificados terminou em um certificado raiz não confiável."};
    evidence.images[1].signature = ImageSignature{SignatureVerdict::Unsigned, std::nullopt, std::nullopt, std::nullopt};
    return evidence;
}

const char* const kVersion1Text = R"({
  "formato": "vorn-evidencia",
  "versao": 1,
  "plataforma": "windows",
  "momento": "2026-08-22T15:17:20.042Z",
  "limiteHashBytes": 536870912,
  "janelas": [
    {
      "ordemZ": 0,
      "pid": 4242,
      "imagem": "C:\\Temp\\x\\svchost.exe",
      "titulo": "",
      "classe": "Sobreposição",
      "retangulo": {
        "esquerda": -8,
        "topo": 0,
        "direita": 1928,
        "base": 1080
      },
      "monitor": 0,
      "sempreAcima": true,
      "camadas": true,
      "alfa": 128,
      "transparenteAoClique": true,
      "janelaFerramenta": false,
      "minimizada": false,
      "encobertaPeloCompositor": null,
      "semGerenciadorDeJanelas": null,
      "afinidadeExibicao": "excluida-da-captura"
    }
  ],
  "processos": [
    {
      "pid": 4242,
      "pidPai": 1,
      "nome": "svchost.exe",
      "imagem": "C:\\Temp\\x\\svchost.exe",
      "erroImagem": null,
      "inicio": "2026-08-22T15:10:00.500Z"
    },
    {
      "pid": 8,
      "pidPai": null,
      "nome": "System",
      "imagem": null,
      "erroImagem": "Acesso negado",
      "inicio": null
    }
  ],
  "erroProcessos": null,
  "imagens": [
    {
      "caminho": "C:\\Temp\\x\\svchost.exe",
      "situacao": "calculado",
      "tamanho": 3,
      "sha256": "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
      "erro": null
    },
    {
      "caminho": "C:\\Jogo\\jogo.exe",
      "situacao": "grande-demais",
      "tamanho": 600000000,
      "sha256": null,
      "erro": null
    },
    {
      "caminho": "C:\\x.exe",
      "situacao": "ilegivel",
      "tamanho": null,
      "sha256": null,
      "erro": "Acesso negado"
    }
  ]
}
)";

const char* const kSmallEvidenceText = R"({
  "formato": "vorn-evidencia",
  "versao": 2,
  "plataforma": "windows",
  "momento": "2026-08-22T15:17:20.042Z",
  "limiteHashBytes": 536870912,
  "janelas": [
    {
      "ordemZ": 0,
      "pid": 4242,
      "pidDoServidorX": true,
      "pidDeclarado": 1,
      "imagem": "C:\\Temp\\x\\svchost.exe",
      "titulo": "",
      "classe": "Sobreposição",
      "retangulo": {
        "esquerda": -8,
        "topo": 0,
        "direita": 1928,
        "base": 1080
      },
      "monitor": 0,
      "sempreAcima": true,
      "camadas": true,
      "alfa": 128,
      "transparenteAoClique": true,
      "janelaFerramenta": false,
      "minimizada": false,
      "encobertaPeloCompositor": null,
      "semGerenciadorDeJanelas": null,
      "afinidadeExibicao": "excluida-da-captura"
    }
  ],
  "processos": [
    {
      "pid": 4242,
      "pidPai": 1,
      "nome": "svchost.exe",
      "imagem": "C:\\Temp\\x\\svchost.exe",
      "erroImagem": null,
      "inicio": "2026-08-22T15:10:00.500Z"
    },
    {
      "pid": 8,
      "pidPai": null,
      "nome": "System",
      "imagem": null,
      "erroImagem": "Acesso negado",
      "inicio": null
    }
  ],
  "erroProcessos": null,
  "imagens": [
    {
      "caminho": "C:\\Temp\\x\\svchost.exe",
      "vistaEm": "2026-08-22T15:17:20.042Z",
      "situacao": "calculado",
      "tamanho": 3,
      "sha256": "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
      "erro": null,
      "assinatura": {
        "veredito": "raiz-nao-confiavel",
        "forma": "embutida",
        "signatario": "Assinante de teste Ltda.",
        "motivo": "Uma cadeia de certificados terminou em um certificado raiz não confiável."
      }
    },
    {
      "caminho": "C:\\Jogo\\jogo.exe",
      "vistaEm": "2026-08-22T15:12:00.000Z",
      "situacao": "grande-demais",
      "tamanho": 600000000,
      "sha256": null,
      "erro": null,
      "assinatura": {
        "veredito": "sem-assinatura",
        "forma": null,
        "signatario": null,
        "motivo": null
      }
    },
    {
      "caminho": "C:\\x.exe",
      "vistaEm": "2026-08-22T15:17:20.042Z",
      "situacao": "ilegivel",
      "tamanho": null,
      "sha256": null,
      "erro": "Acesso negado",
      "assinatura": null
    }
  ]
}
)";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

TEST(ExtendedEvidence, WritesEveryMemberInItsOrderAndReadsItBack) {
    const std::string text = encodeExtendedEvidence(smallEvidenceOfVersion2());
    EXPECT_EQ(text, kSmallEvidenceText);
    EXPECT_EQ(decodeExtendedEvidence(text), smallEvidenceOfVersion2());
}

TEST(ExtendedEvidence, ReadsTheFirstVersionsFilesEachImageSeenByItsOwnRun) {
    EXPECT_EQ(decodeExtendedEvidence(kVersion1Text), smallEvidence());
    // What the first version wrote, the second writes with its own members added and nothing else changed.
    std::string asVersion2 = encodeExtendedEvidence(smallEvidence());
    for (const std::string added :
         {"\n      \"pidDoServidorX\": null,", "\n      \"pidDeclarado\": null,",
          "\n      \"vistaEm\": \"2026-08-22T15:17:20.042Z\",", ",\n      \"assinatura\": null"}) {
        for (std::size_t at = asVersion2.find(added); at != std::string::npos; at = asVersion2.find(added))
            asVersion2.erase(at, added.size());
    }
    EXPECT_EQ(asVersion2, replaced(kVersion1Text, "\"versao\": 1", "\"versao\": 2"));
}

TEST(ExtendedEvidence, EveryAffinityAndAMissingProcessTableReadBack) {
    ExtendedEvidence evidence = smallEvidence();
    evidence.platform = "linux";
    evidence.processes.reset();
    evidence.processesError = "Permission denied";
    for (const auto affinity : {DisplayAffinity::None, DisplayAffinity::Monitor, DisplayAffinity::ExcludeFromCapture,
                                DisplayAffinity::Other, DisplayAffinity::QueryFailed}) {
        EvidenceWindow window = evidence.windows[0];
        window.displayAffinity = affinity;
        evidence.windows.push_back(window);
    }
    evidence.windows[0].displayAffinity.reset();
    evidence.windows[0].overrideRedirect = true;
    evidence.windows[0].cloaked = false;
    evidence.windows[0].alpha.reset();
    evidence.windows[0].title = std::string("nulo \0 no meio \x01", 17);
    EXPECT_EQ(decodeExtendedEvidence(encodeExtendedEvidence(evidence)), evidence);
}

TEST(ExtendedEvidence, TextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
    ExtendedEvidence evidence = smallEvidence();
    evidence.processes->at(0).imagePath = "/tmp/a\xFF\xC3.bin";
    const ExtendedEvidence read = decodeExtendedEvidence(encodeExtendedEvidence(evidence));
    EXPECT_EQ(read.processes->at(0).imagePath, "/tmp/a\xEF\xBF\xBD\xEF\xBF\xBD.bin");
}

TEST(ExtendedEvidence, RefusesWhatItDidNotWriteWithAMessageThatSaysWhy) {
    const std::string good = kSmallEvidenceText;
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"", "O arquivo de evidências está vazio."},
        {good.substr(0, 200), "O arquivo de evidências está incompleto: o texto termina antes do fim do JSON."},
        {"[1]", "O arquivo de evidências não é um objeto JSON."},
        {std::string("{\"a\":\0}", 7), "O arquivo de evidências não é um JSON válido: caractere nulo na posição 5."},
        {replaced(good, "vorn-evidencia", "vorn-partida"),
         "O arquivo de evidências não foi gravado por este programa: falta \"formato\": \"vorn-evidencia\"."},
        {replaced(good, "\"versao\": 2", "\"versao\": 3"),
         "O arquivo de evidências foi gravado por uma versão mais nova do programa (versão 3 do formato; esta lê até "
         "a 2)."},
        {replaced(good, "\"versao\": 2", "\"versao\": 0"),
         "O arquivo de evidências tem uma versão de formato desconhecida: 0."},
        {replaced(good, "\"versao\": 2", "\"versao\": \"2\""),
         "O arquivo de evidências não tem uma versão de formato."},
        {replaced(good, "\"versao\": 2", "\"versao\": 1"),
         "O arquivo de evidências tem um membro desconhecido em uma janela: \"pidDoServidorX\"."},
        {replaced(kVersion1Text, "\"versao\": 1", "\"versao\": 2"),
         "O arquivo de evidências não tem o membro \"pidDoServidorX\" em uma janela."},
        {replaced(good, "\"pidDeclarado\": 1", "\"pidDeclarado\": -1"),
         "O arquivo de evidências deveria ter um número natural de 32 bits no membro \"pidDeclarado\" em uma "
         "janela."},
        {replaced(good, "\"pidDoServidorX\": true", "\"pidDoServidorX\": false"),
         "O arquivo de evidências tem um pid declarado pela janela 0 sem um pid dado pelo servidor X."},
        {replaced(good, "\"vistaEm\": \"2026-08-22T15:12:00.000Z\"", "\"vistaEm\": null"),
         "O arquivo de evidências deveria ter um texto no membro \"vistaEm\" em uma imagem."},
        {replaced(good, "\"vistaEm\": \"2026-08-22T15:12:00.000Z\"", "\"vistaEm\": \"2026-08-22\""),
         "O arquivo de evidências tem um momento inválido na imagem \"C:\\Jogo\\jogo.exe\": \"2026-08-22\"."},
        {replaced(good, "raiz-nao-confiavel", "quase"),
         "O arquivo de evidências tem um valor desconhecido no membro \"veredito\" em uma assinatura: \"quase\"."},
        {replaced(good, "\"forma\": \"embutida\"", "\"forma\": null"),
         "O arquivo de evidências tem uma assinatura com dados incoerentes: \"C:\\Temp\\x\\svchost.exe\"."},
        {replaced(good, "\"assinatura\": null", "\"assinatura\": []"),
         "O arquivo de evidências deveria ter um objeto em uma assinatura."},
        {replaced(good, "\"motivo\": null\n", "\"motivo\": null, \"extra\": 0\n"),
         "O arquivo de evidências tem um membro desconhecido em uma assinatura: \"extra\"."},
        {replaced(good, "\"erroProcessos\": null,", "\"erroProcessos\": null, \"erroProcessos\": null,"),
         "O arquivo de evidências repete o membro \"erroProcessos\" em o arquivo."},
        {replaced(good, "\"erroProcessos\": null,", "\"extra\": 1,"),
         "O arquivo de evidências tem um membro desconhecido em o arquivo: \"extra\"."},
        {replaced(good, "\"minimizada\": false,", ""),
         "O arquivo de evidências não tem o membro \"minimizada\" em uma janela."},
        {replaced(good, "\"pid\": 4242,\n      \"pidDoServidorX\"", "\"pid\": -1,\n      \"pidDoServidorX\""),
         "O arquivo de evidências deveria ter um número natural de 32 bits no membro \"pid\" em uma janela."},
        {replaced(good, "\"ordemZ\": 0", "\"ordemZ\": 4294967296"),
         "O arquivo de evidências deveria ter um número natural de 32 bits no membro \"ordemZ\" em uma janela."},
        {replaced(good, "\"esquerda\": -8", "\"esquerda\": 1.5"),
         "O arquivo de evidências deveria ter um número inteiro de 32 bits no membro \"esquerda\" em um retângulo."},
        {replaced(good, "\"sempreAcima\": true", "\"sempreAcima\": 1"),
         "O arquivo de evidências deveria ter verdadeiro ou falso no membro \"sempreAcima\" em uma janela."},
        {replaced(good, "\"alfa\": 128", "\"alfa\": 256"),
         "O arquivo de evidências tem uma opacidade fora de 0 a 255: 256."},
        {replaced(good, "excluida-da-captura", "invisivel"),
         "O arquivo de evidências tem um valor desconhecido no membro \"afinidadeExibicao\" em uma janela: "
         "\"invisivel\"."},
        {replaced(good, "\"janelas\": [", "\"janelas\": {\"a\": ["),
         "O arquivo de evidências está incompleto: o texto termina antes do fim do JSON."},
        {replaced(good, "\"janelas\": [\n", "\"janelas\": {}, \"x\": [\n"),
         "O arquivo de evidências tem um membro desconhecido em o arquivo: \"x\"."},
        {replaced(good, "\"processos\": [", "\"processos\": [1, "),
         "O arquivo de evidências deveria ter um objeto em um processo."},
        {replaced(good, "\"plataforma\": \"windows\"", "\"plataforma\": \"macos\""),
         "O arquivo de evidências tem uma plataforma desconhecida: \"macos\"."},
        {replaced(good, "2026-08-22T15:17:20.042Z", "2026-02-30T15:17:20.042Z"),
         "O arquivo de evidências tem um momento inválido: \"2026-02-30T15:17:20.042Z\"."},
        {replaced(good, "2026-08-22T15:10:00.500Z", "ontem"),
         "O arquivo de evidências tem um início de processo inválido: \"ontem\"."},
        {replaced(good, "\"erroImagem\": \"Acesso negado\"", "\"erroImagem\": null"),
         "O arquivo de evidências deveria ter a imagem do processo 8 ou o motivo de não a ter, um dos dois."},
        {replaced(good, "\"erroProcessos\": null", "\"erroProcessos\": \"x\""),
         "O arquivo de evidências deveria ter a lista de processos ou o erro que a impediu, um dos dois."},
        {replaced(good, "\"situacao\": \"grande-demais\"", "\"situacao\": \"calculado\""),
         "O arquivo de evidências tem uma imagem com dados incoerentes: \"C:\\Jogo\\jogo.exe\"."},
        {replaced(good, "ba7816bf", "BA7816BF"),
         "O arquivo de evidências tem uma imagem com dados incoerentes: \"C:\\Temp\\x\\svchost.exe\"."},
        {replaced(good, "Sobreposição", "Sobreposi\xC3"),
         "O arquivo de evidências não é um JSON válido: erro na posição 352."},
        {std::string(100000, '['), "O arquivo de evidências está incompleto: o texto termina antes do fim do JSON."},
    };
    for (const auto& refused : cases) {
        try {
            decodeExtendedEvidence(refused.text);
            ADD_FAILURE() << "read: " << refused.text;
        } catch (const ExtendedEvidenceError& error) {
            EXPECT_EQ(std::string(error.what()), refused.message);
        }
    }
}

TEST(ExtendedEvidence, RefusesToWriteWhatItCouldNotRead) {
    const auto broken = [](auto change) {
        ExtendedEvidence evidence = smallEvidence();
        change(evidence);
        return evidence;
    };
    const ExtendedEvidence cases[] = {
        broken([](ExtendedEvidence& e) { e.takenAt = "agora"; }),
        broken([](ExtendedEvidence& e) { e.platform = ""; }),
        broken([](ExtendedEvidence& e) { e.windows[0].alpha = -1; }),
        broken([](ExtendedEvidence& e) { e.processes->at(1).imagePathError.reset(); }),
        broken([](ExtendedEvidence& e) { e.images[0].sha256 = "abc"; }),
        broken([](ExtendedEvidence& e) { e.images[2].error.reset(); }),
        broken([](ExtendedEvidence& e) { e.images[2].seenAt.clear(); }),
        broken([](ExtendedEvidence& e) { e.windows[0].declaredProcessId = 7; }),
        broken([](ExtendedEvidence& e) {
            e.images[0].signature =
                ImageSignature{SignatureVerdict::NotAsked, std::nullopt, std::nullopt, std::nullopt};
        }),
        broken([](ExtendedEvidence& e) {
            e.images[0].signature = ImageSignature{SignatureVerdict::Trusted, std::nullopt, "x", std::nullopt};
        }),
    };
    for (const ExtendedEvidence& evidence : cases)
        EXPECT_THROW(encodeExtendedEvidence(evidence), std::invalid_argument);
}

} // namespace
