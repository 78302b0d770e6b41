#include "qt_service/service_settings.h"

#include "qt_service/build_settings.h"

#include <QSslCertificate>

ServiceSettings ServiceSettings::fromBuild() {
    return {QString::fromUtf8(build_settings::kServiceBaseUrl), QByteArray(build_settings::kExtraCaPem)};
}

QString ServiceSettings::url(const QString& path) const {
    return baseUrl + path;
}

QSslConfiguration ServiceSettings::sslConfiguration() const {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!extraCaPem.isEmpty()) {
        // Adding to the default list would end the on-demand loading of the
        // system's CAs and leave the extra one alone: both are named instead.
        static const QList<QSslCertificate> systemCas = QSslConfiguration::systemCaCertificates();
        configuration.setCaCertificates(systemCas + QSslCertificate::fromData(extraCaPem, QSsl::Pem));
    }
    return configuration;
}
