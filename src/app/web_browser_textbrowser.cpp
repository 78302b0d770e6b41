#include "app/web_browser.h"

#include "service/protocol.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <utility>

namespace {
// Pages larger than this are not manuals; they are refused rather than held in memory.
constexpr qint64 kMaxPageBytes = qint64{4} * 1024 * 1024;
constexpr int kTimeoutMs = 30000;
} // namespace

class WebBrowser::Engine : public QTextBrowser {
public:
    Engine(const QSslConfiguration& ssl, WebBrowser* owner) : QTextBrowser(owner), m_owner(owner), m_ssl(ssl) {
        setOpenLinks(false);
        connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { follow(link); });
    }

    void navigate(const QUrl& url) {
        // abort() reports the old reply finished at once: it must no longer be the current one by then.
        if (QNetworkReply* previous = std::exchange(m_reply, nullptr).data())
            previous->abort();
        m_url = url;
        m_tooLarge = false;
        QNetworkRequest request(url);
        request.setSslConfiguration(m_ssl);
        request.setTransferTimeout(kTimeoutMs);
        request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(protocol::kUserAgent));
        m_reply = m_network.get(request);
        QNetworkReply* reply = m_reply;
        connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
            if (received > kMaxPageBytes && reply == m_reply) {
                m_tooLarge = true;
                reply->abort();
            }
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
    }

    QUrl url() const { return m_url; }

    // Images and style sheets of the page are not fetched.
    QVariant loadResource(int /*type*/, const QUrl& /*name*/) override { return {}; }

private:
    void follow(const QUrl& link) {
        if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
            scrollToAnchor(link.fragment());
            return;
        }
        const QUrl target = m_url.resolved(link);
        if (target.scheme() == QLatin1String("https") || target.scheme() == QLatin1String("http"))
            navigate(target);
    }

    void finished(QNetworkReply* reply) {
        reply->deleteLater();
        if (reply != m_reply)
            return; // replaced by a newer navigation
        m_reply = nullptr;
        if (reply->error() != QNetworkReply::NoError) {
            const QString reason =
                m_tooLarge ? QStringLiteral("A página é grande demais para ser exibida.") : reply->errorString();
            setHtml(QStringLiteral("<h2>Não foi possível carregar a página</h2><p>%1</p><p>%2</p>")
                        .arg(m_url.toString().toHtmlEscaped(), reason.toHtmlEscaped()));
            Q_EMIT m_owner->loadFinished(false);
            return;
        }
        setHtml(QString::fromUtf8(reply->readAll()));
        Q_EMIT m_owner->loadFinished(true);
    }

    WebBrowser* m_owner;
    QSslConfiguration m_ssl;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    QUrl m_url;
    bool m_tooLarge = false;
};

WebBrowser::WebBrowser(const QSslConfiguration& ssl, QWidget* parent)
    : QWidget(parent), m_engine(new Engine(ssl, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_engine);
}

WebBrowser::~WebBrowser() = default;

void WebBrowser::Navigate(const QUrl& url) {
    m_engine->navigate(url);
}

QUrl WebBrowser::currentUrl() const {
    return m_engine->url();
}

QString WebBrowser::pageText() const {
    return m_engine->toPlainText();
}
