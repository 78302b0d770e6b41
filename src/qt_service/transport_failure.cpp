#include "qt_service/transport_failure.h"

namespace {

// Why a certificate was refused, for the first problem the handshake met that we can name.
// TLS libraries name a lone self-signed certificate differently (schannel calls it untrusted),
// so that one is told from the certificate itself.
QString certificateProblem(const QList<QSslError>& errors, bool peerSelfSigned) {
    for (const QSslError& error : errors) {
        switch (error.error()) {
        case QSslError::SelfSignedCertificate:
            return QStringLiteral("o certificado do servidor é autoassinado e não é confiável");
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::SelfSignedCertificateInChain:
        case QSslError::CertificateUntrusted:
        case QSslError::CertificateRejected:
        case QSslError::InvalidCaCertificate:
            if (peerSelfSigned)
                return QStringLiteral("o certificado do servidor é autoassinado e não é confiável");
            return QStringLiteral("o certificado do servidor não foi emitido por uma autoridade confiável");
        case QSslError::CertificateExpired:
            return QStringLiteral("o certificado do servidor expirou");
        case QSslError::CertificateNotYetValid:
            return QStringLiteral("o certificado do servidor ainda não é válido");
        case QSslError::HostNameMismatch:
            return QStringLiteral("o certificado do servidor não pertence a este endereço");
        case QSslError::CertificateRevoked:
            return QStringLiteral("o certificado do servidor foi revogado");
        default:
            break;
        }
    }
    return {};
}

QString handshakeProblem(const TransportEnd& end) {
    QString certificate = certificateProblem(end.sslErrors, end.peerSelfSigned);
    if (!certificate.isEmpty())
        return certificate;
    // The TLS library words a refused protocol version in several ways; none of them is a certificate error.
    for (const char* version : {"protocol version", "unsupported protocol", "wrong version number", "no protocols"}) {
        if (end.detail.contains(QLatin1String(version), Qt::CaseInsensitive))
            return QStringLiteral("o servidor não aceita TLS 1.2 ou mais recente");
    }
    return QStringLiteral("a negociação da conexão segura não foi concluída");
}

} // namespace

QString transportFailure(const QString& host, const TransportEnd& end) {
    if (end.resendRefused)
        return QStringLiteral("O servidor %1 encerrou a conexão sem responder").arg(host);
    switch (end.error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Conexão recusada pelo servidor %1").arg(host);
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Servidor não encontrado: %1").arg(host);
    case QNetworkReply::TimeoutError:
        return QStringLiteral("Tempo esgotado aguardando o servidor %1").arg(host);
    case QNetworkReply::OperationCanceledError:
        if (end.timedOut)
            return QStringLiteral("Tempo esgotado aguardando o servidor %1").arg(host);
        return QStringLiteral("A comunicação com %1 foi cancelada").arg(host);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("O servidor %1 encerrou a conexão sem responder").arg(host);
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Falha na conexão segura com %1: %2").arg(host, handshakeProblem(end));
    case QNetworkReply::ProxyConnectionRefusedError:
        return QStringLiteral("Conexão recusada pelo proxy ao acessar %1").arg(host);
    case QNetworkReply::ProxyConnectionClosedError:
        return QStringLiteral("O proxy encerrou a conexão ao acessar %1").arg(host);
    case QNetworkReply::ProxyNotFoundError:
        return QStringLiteral("Proxy não encontrado ao acessar %1").arg(host);
    case QNetworkReply::ProxyTimeoutError:
        return QStringLiteral("Tempo esgotado aguardando o proxy ao acessar %1").arg(host);
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("O proxy exige autenticação para acessar %1").arg(host);
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("A rede não está disponível para acessar %1").arg(host);
    default:
        break;
    }
    return QStringLiteral("Falha na comunicação com %1").arg(host);
}
