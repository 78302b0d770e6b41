#pragma once

#include <QSslConfiguration>
#include <QUrl>
#include <QWidget>

// The manual window's embedded browser. Built on Qt WebEngine where the build
// has it; otherwise a text browser that fetches pages itself.
class WebBrowser : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebBrowser)
public:
    explicit WebBrowser(const QSslConfiguration& ssl, QWidget* parent = nullptr);
    ~WebBrowser() override;

    // Starts loading `url` and returns at once.
    void Navigate(const QUrl& url);
    QUrl currentUrl() const;
    // The text of the page shown, for tests and accessibility.
    QString pageText() const;

Q_SIGNALS:
    void loadFinished(bool ok);

private:
    class Engine;
    Engine* m_engine; // a child of this widget
};
