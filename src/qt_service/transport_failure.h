#pragma once

#include <QList>
#include <QNetworkReply>
#include <QSslError>
#include <QString>

// How an exchange that got no usable answer ended, as the transport saw it.
struct TransportEnd {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QList<QSslError> sslErrors;  // the certificate problems the handshake met, if any
    bool peerSelfSigned = false; // the certificate the server presented is signed by itself
    QString detail;              // the transport's own (English) description
    bool timedOut = false;       // the exchange was cancelled for 30 s of silence
    bool resendRefused = false;  // the connection closed before any answer and Qt wanted to send again
};

// The Portuguese sentence the player reads for a failed exchange with `host`.
QString transportFailure(const QString& host, const TransportEnd& end);
