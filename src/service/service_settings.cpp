#include "service/service_settings.h"

#include "service/build_settings.h"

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
    if (!extraCaPem.isEmpty())
        configuration.addCaCertificates(QSslCertificate::fromData(extraCaPem, QSsl::Pem));
    return configuration;
}
