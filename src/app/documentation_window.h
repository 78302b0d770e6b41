#pragma once

#include <QUrl>
#include <QWidget>

class WebBrowser;
class QSslConfiguration;

// The manual window: the service's manual page, loaded anew each time the window is shown.
class TFDocumentation : public QWidget {
    Q_OBJECT
public:
    TFDocumentation(const QUrl& manualUrl, const QSslConfiguration& ssl, QWidget* parent = nullptr);

    WebBrowser* WebBrowser1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    QUrl m_manualUrl;
};
