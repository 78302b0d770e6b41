#pragma once

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>

// Where the service is and whom to trust for it.
struct ServiceSettings {
    QString baseUrl;       // ends in "/"
    QByteArray extraCaPem; // an extra trusted CA (PEM); empty for the system's CAs only

    // The settings this build was made with.
    static ServiceSettings fromBuild();

    // The base URL followed by `path` (no leading "/").
    QString url(const QString& path) const;

    // TLS 1.2 or later, certificates always verified, the system's CAs plus the extra one.
    QSslConfiguration sslConfiguration() const;
};
