// The manual window's browser on Qt WebEngine. WebEngine trusts the system's
// certificates only, so a certificate it refuses is accepted exactly when Qt's
// own verification, with the CA this build trusts, finds its chain valid.
#include "app/web_browser.h"

#include <QSslCertificate>
#include <QSslError>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineView>

class WebBrowser::Engine : public QWebEngineView {
public:
    Engine(const QSslConfiguration& ssl, WebBrowser* owner) : QWebEngineView(owner), m_ssl(ssl) {
        connect(page(), &QWebEnginePage::certificateError, this, [this](QWebEngineCertificateError error) {
            if (chainIsTrusted(error))
                error.acceptCertificate();
            else
                error.rejectCertificate();
        });
        connect(this, &QWebEngineView::loadFinished, owner, &WebBrowser::loadFinished);
    }

private:
    bool chainIsTrusted(const QWebEngineCertificateError& error) const {
        const QList<QSslCertificate> chain = error.certificateChain();
        if (chain.isEmpty() || m_ssl.caCertificates().isEmpty())
            return false;
        // QSslCertificate::verify checks against the default configuration's CAs.
        const QSslConfiguration previous = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = previous;
        trusting.setCaCertificates(m_ssl.caCertificates());
        QSslConfiguration::setDefaultConfiguration(trusting);
        const bool trusted = QSslCertificate::verify(chain, error.url().host()).isEmpty();
        QSslConfiguration::setDefaultConfiguration(previous);
        return trusted;
    }

    QSslConfiguration m_ssl;
};

WebBrowser::WebBrowser(const QSslConfiguration& ssl, QWidget* parent)
    : QWidget(parent), m_engine(new Engine(ssl, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_engine);
}

WebBrowser::~WebBrowser() = default;

void WebBrowser::Navigate(const QUrl& url) {
    m_engine->load(url);
}

QUrl WebBrowser::currentUrl() const {
    return m_engine->url();
}

QString WebBrowser::pageText() const {
    return m_engine->title();
}
