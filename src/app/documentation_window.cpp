#include "app/documentation_window.h"

#include "app/web_browser.h"

#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

TFDocumentation::TFDocumentation(const QUrl& manualUrl, const QSslConfiguration& ssl, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_manualUrl(manualUrl) {
    setObjectName(QStringLiteral("FDocumentation"));
    setWindowTitle(QStringLiteral("Documentação"));
    setWindowIcon(QIcon(QStringLiteral(":/vorn.png")));
    resize(714, 496);

    WebBrowser1 = new WebBrowser(ssl, this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WebBrowser1);
}

void TFDocumentation::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // Filling the work area of the primary screen, as a window aligned to its parent's client area would.
    if (const QScreen* screen = this->screen())
        setGeometry(screen->availableGeometry());
    FormShow();
}

void TFDocumentation::FormShow() {
    WebBrowser1->Navigate(m_manualUrl);
}
