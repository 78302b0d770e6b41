#include "app/documentation_window.h"
#include "app/principal.h"
#include "app/terminal_window.h"
#include "app/web_browser.h"

#include "common/temp_dir.h"
#include "qt/recording_interaction.h"

#include <QPlainTextEdit>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The three windows as the start sequence creates them, against a service
// address where nothing listens, so every page load fails fast.
struct WindowsFixture : testing::Test {
    TempDir dir;
    ScopedWorkingDirectory cwd{dir.path()};
    RecordingInteraction interaction;
    ServiceSettings service{QStringLiteral("https://127.0.0.1:1/"), {}};
    TFPrincipal main{interaction, service, (dir / "vorn-anticheat").string()};
    TFPTerminal terminal{main.sessionLog()};
    TFDocumentation documentation{QUrl(service.url(QStringLiteral("manual.html"))), service.sslConfiguration()};

    WindowsFixture() { main.attachWindows(&terminal, &documentation); }
};

QString asShown(const std::string& text) {
    // The text box breaks lines at CR LF, and at a lone CR or LF.
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

TEST_F(WindowsFixture, AuxiliaryWindowsStartHiddenWithTheirCaptionsAndSizes) {
    EXPECT_TRUE(terminal.isHidden());
    EXPECT_TRUE(documentation.isHidden());
    EXPECT_EQ(terminal.windowTitle(), "Terminal");
    EXPECT_EQ(terminal.size(), QSize(1358, 540));
    EXPECT_FALSE(terminal.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(terminal.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(documentation.windowTitle(), "Documentação");
    EXPECT_EQ(documentation.size(), QSize(714, 496));
}

TEST_F(WindowsFixture, TerminalShowsTheLogAsOfItsShowing) {
    main.Terminal1->trigger();
    ASSERT_TRUE(terminal.isVisible());
    EXPECT_EQ(terminal.MTerminal->toPlainText(), asShown(main.sessionLog().wholeText()));
    EXPECT_TRUE(terminal.MTerminal->isReadOnly());
    EXPECT_TRUE(terminal.MTerminal->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(terminal.MTerminal->focusPolicy() & Qt::TabFocus, 0);
    EXPECT_EQ(terminal.MTerminal->font().family(), "Lucida Console");
    EXPECT_EQ(terminal.MTerminal->font().pixelSize(), 20);
    EXPECT_TRUE(terminal.MTerminal->font().bold());
}

TEST_F(WindowsFixture, TerminalKeepsItsSnapshotUntilShownAgain) {
    main.Terminal1->trigger();
    const QString first = terminal.MTerminal->toPlainText();
    terminal.MTerminal->setPlainText(QStringLiteral("changed while open"));
    main.Terminal1->trigger(); // already visible: only brought to the front
    EXPECT_EQ(terminal.MTerminal->toPlainText(), "changed while open");
    terminal.close();
    EXPECT_TRUE(terminal.isHidden());
    main.Terminal1->trigger();
    EXPECT_EQ(terminal.MTerminal->toPlainText(), first);
}

TEST_F(WindowsFixture, TerminalDoesNotTakeTheApplicationStyle) {
    EXPECT_FALSE(terminal.styleSheet().contains("QPushButton"));
}

TEST_F(WindowsFixture, ManualNavigatesOncePerShowingToTheManualPage) {
    QSignalSpy loads(documentation.WebBrowser1, &WebBrowser::loadFinished);
    main.Manual1->trigger();
    main.Manual1->trigger(); // already visible: no second navigation
    ASSERT_TRUE(loads.wait(10000));
    EXPECT_EQ(documentation.WebBrowser1->currentUrl(), QUrl("https://127.0.0.1:1/manual.html"));
    EXPECT_EQ(loads.count(), 1);
    EXPECT_EQ(loads.at(0).at(0).toBool(), false);
    EXPECT_TRUE(documentation.WebBrowser1->pageText().contains("Não foi possível carregar a página"));

    documentation.close();
    main.Manual1->trigger();
    ASSERT_TRUE(loads.wait(10000));
    EXPECT_EQ(loads.count(), 2);
    EXPECT_TRUE(interaction.calls().isEmpty()); // a failed page is shown in the window, not reported
}

TEST(WebBrowserNavigation, ANewPageReplacesOneStillLoadingWithoutAnyWordOfTheOld) {
    WebBrowser browser(QSslConfiguration::defaultConfiguration());
    QSignalSpy loads(&browser, &WebBrowser::loadFinished);
    browser.Navigate(QUrl("https://127.0.0.1:1/first.html"));
    browser.Navigate(QUrl("https://127.0.0.1:1/second.html"));
    ASSERT_TRUE(loads.wait(10000));
    EXPECT_EQ(loads.count(), 1);
    EXPECT_EQ(browser.currentUrl(), QUrl("https://127.0.0.1:1/second.html"));
    EXPECT_TRUE(browser.pageText().contains("second.html"));
    EXPECT_FALSE(browser.pageText().contains("first.html"));
}

} // namespace
