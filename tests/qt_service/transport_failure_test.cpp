#include "qt_service/transport_failure.h"

#include <gtest/gtest.h>

namespace {

TransportEnd ended(QNetworkReply::NetworkError error, QList<QSslError> sslErrors = {}, QString detail = {}) {
    TransportEnd end;
    end.error = error;
    end.sslErrors = std::move(sslErrors);
    end.detail = std::move(detail);
    return end;
}

TransportEnd handshake(QList<QSslError::SslError> errors, QString detail = QStringLiteral("SSL handshake failed")) {
    QList<QSslError> sslErrors;
    for (const QSslError::SslError error : errors)
        sslErrors.append(QSslError(error));
    return ended(QNetworkReply::SslHandshakeFailedError, sslErrors, std::move(detail));
}

TransportEnd selfSigned(QList<QSslError::SslError> errors) {
    TransportEnd end = handshake(std::move(errors));
    end.peerSelfSigned = true;
    return end;
}

// Every failure the player can meet reads in Portuguese with the host named; the transport's
// English never reaches the player.
TEST(TransportFailure, EachEndIsToldInPortugueseWithTheHost) {
    const QString secure = QStringLiteral("Falha na conexão segura com servico.example: ");
    TransportEnd timedOut = ended(QNetworkReply::OperationCanceledError);
    timedOut.timedOut = true;
    TransportEnd resent = ended(QNetworkReply::OperationCanceledError);
    resent.resendRefused = true;
    const std::pair<TransportEnd, QString> cases[] = {
        {ended(QNetworkReply::ConnectionRefusedError), "Conexão recusada pelo servidor servico.example"},
        {ended(QNetworkReply::RemoteHostClosedError), "O servidor servico.example encerrou a conexão sem responder"},
        {resent, "O servidor servico.example encerrou a conexão sem responder"},
        {ended(QNetworkReply::HostNotFoundError), "Servidor não encontrado: servico.example"},
        {ended(QNetworkReply::TimeoutError), "Tempo esgotado aguardando o servidor servico.example"},
        {timedOut, "Tempo esgotado aguardando o servidor servico.example"},
        {ended(QNetworkReply::OperationCanceledError), "A comunicação com servico.example foi cancelada"},
        {handshake({QSslError::UnableToGetLocalIssuerCertificate}),
         secure + "o certificado do servidor não foi emitido por uma autoridade confiável"},
        {handshake({QSslError::UnableToGetIssuerCertificate}),
         secure + "o certificado do servidor não foi emitido por uma autoridade confiável"},
        {handshake({QSslError::CertificateUntrusted}),
         secure + "o certificado do servidor não foi emitido por uma autoridade confiável"},
        {handshake({QSslError::SelfSignedCertificate}),
         secure + "o certificado do servidor é autoassinado e não é confiável"},
        // A chain that ends in a root nobody trusts: the server's own certificate is signed by that root.
        {handshake({QSslError::SelfSignedCertificateInChain}),
         secure + "o certificado do servidor não foi emitido por uma autoridade confiável"},
        // A certificate signed by itself, as OpenSSL and as schannel name it.
        {selfSigned({QSslError::SelfSignedCertificateInChain}),
         secure + "o certificado do servidor é autoassinado e não é confiável"},
        {selfSigned({QSslError::CertificateUntrusted}),
         secure + "o certificado do servidor é autoassinado e não é confiável"},
        {handshake({QSslError::CertificateExpired}), secure + "o certificado do servidor expirou"},
        {handshake({QSslError::CertificateNotYetValid}), secure + "o certificado do servidor ainda não é válido"},
        {handshake({QSslError::HostNameMismatch}), secure + "o certificado do servidor não pertence a este endereço"},
        {handshake({QSslError::CertificateRevoked}), secure + "o certificado do servidor foi revogado"},
        // The first problem that can be named is told.
        {handshake({QSslError::PathLengthExceeded, QSslError::CertificateExpired, QSslError::HostNameMismatch}),
         secure + "o certificado do servidor expirou"},
        {handshake({}, QStringLiteral("error:0A000102:SSL routines::unsupported protocol")),
         secure + "o servidor não aceita TLS 1.2 ou mais recente"},
        {handshake({}, QStringLiteral("error:0A00018C:SSL routines::wrong version number")),
         secure + "o servidor não aceita TLS 1.2 ou mais recente"},
        {handshake({}, QStringLiteral("Error during SSL handshake: tlsv1 alert protocol version")),
         secure + "o servidor não aceita TLS 1.2 ou mais recente"},
        {handshake({QSslError::PathLengthExceeded}, QStringLiteral("sslv3 alert handshake failure")),
         secure + "a negociação da conexão segura não foi concluída"},
        {ended(QNetworkReply::ProxyConnectionRefusedError), "Conexão recusada pelo proxy ao acessar servico.example"},
        {ended(QNetworkReply::ProxyConnectionClosedError), "O proxy encerrou a conexão ao acessar servico.example"},
        {ended(QNetworkReply::ProxyNotFoundError), "Proxy não encontrado ao acessar servico.example"},
        {ended(QNetworkReply::ProxyTimeoutError), "Tempo esgotado aguardando o proxy ao acessar servico.example"},
        {ended(QNetworkReply::ProxyAuthenticationRequiredError),
         "O proxy exige autenticação para acessar servico.example"},
        {ended(QNetworkReply::TemporaryNetworkFailureError), "A rede não está disponível para acessar servico.example"},
        {ended(QNetworkReply::UnknownNetworkError, {}, QStringLiteral("Network unreachable")),
         "Falha na comunicação com servico.example"},
        {ended(QNetworkReply::ProtocolFailure, {}, QStringLiteral("Protocol failure")),
         "Falha na comunicação com servico.example"},
    };
    for (const auto& [end, sentence] : cases) {
        SCOPED_TRACE(sentence.toStdString());
        EXPECT_EQ(transportFailure(QStringLiteral("servico.example"), end), sentence);
    }
}

} // namespace
