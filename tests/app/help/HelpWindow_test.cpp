// The help window on the web engine, on a real X display: the first request
// shows the start page and then the page, Back returns; Contents after a
// title change; F1 in the window; closing hides; a failing web view sends
// every later page to the default browser. With ZENTREL_SCREENSHOTS set the
// window is grabbed there on a manual page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QWebEngineHistory>
#include <QWebEngineView>

#include "HelpFixture.h"
#include "app/help/HelpBrowserVcl.h"
#include "app/help/SorvelManualServer.h"

using namespace zentrel;

namespace {

constexpr int Patience = 60000;  // ms; the engine's first start is slow on a loaded machine

class HelpWindowTest : public zentrel::test::HelpFixture {
protected:
    void SetUp() override {
        HelpFixture::SetUp();
        StartHelpBrowser();
        InstallManual();
    }
    void TearDown() override {
        StopHelpBrowser();
        HelpFixture::TearDown();
    }

    THelpWindow& Window() {
        EXPECT_NE(HelpWindow(), nullptr);
        return *HelpWindow();
    }
    // Waits until the window shows an address that ends so and has loaded it.
    bool Shows(const QString& ending) {
        return QTest::qWaitFor(
            [&] {
                return HelpWindow() && HelpWindow()->Browser->url().toString().endsWith(ending) &&
                       !HelpWindow()->Browser->history()->currentItem().url().isEmpty() &&
                       HelpWindow()->Browser->history()->currentItem().url().toString().endsWith(ending);
            },
            Patience);
    }
};

}  // namespace

TEST_F(HelpWindowTest, TheFirstRequestShowsTheStartPageBeforeThePage) {
    ASSERT_TRUE(WebViewAvailable());
    ShowManualTopic("scanning/reviewing#the-tables");
    THelpWindow& w = Window();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), "Zentrel User Manual");
    EXPECT_TRUE(w.FHome.endsWith("/index.html"));
    ASSERT_TRUE(Shows("/scanning/reviewing.html#the-tables"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.BackBtn->isEnabled(); }, Patience));
    EXPECT_FALSE(w.FwdBtn->isEnabled());
    EXPECT_TRUE(Opened().isEmpty());

    const QString folder = qEnvironmentVariable("ZENTREL_SCREENSHOTS");
    if (!folder.isEmpty()) {
        QTest::qWait(1500);  // the page's paint after its load
        w.grab().save(folder + "/help-window.png");
    }

    w.BackBtn->click();
    ASSERT_TRUE(Shows("/index.html"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.FwdBtn->isEnabled(); }, Patience));

    ShowManualTopic("plates/saving");
    EXPECT_TRUE(Shows("/plates/saving.html"));
    EXPECT_TRUE(Opened().isEmpty());
}

TEST_F(HelpWindowTest, ContentsGoesToTheFirstAddressAfterATitleChange) {
    ShowManualTopic("");
    ASSERT_TRUE(Shows("/index.html"));
    const QString first = ManualServerURL("plates/opening.html");
    ASSERT_TRUE(ShowInHelpWindow(first, "Another Manual"));
    ASSERT_TRUE(ShowInHelpWindow(ManualServerURL("plates/saving.html"), "Another Manual"));
    THelpWindow& w = Window();
    EXPECT_EQ(w.windowTitle(), "Another Manual");
    EXPECT_EQ(w.FHome, first);
    ASSERT_TRUE(Shows("/plates/saving.html"));
    w.HomeBtn->click();
    EXPECT_TRUE(Shows("/plates/opening.html"));
    w.ExtBtn->click();
    ASSERT_EQ(Opened().size(), 1);
    EXPECT_EQ(Opened()[0], first);
}

TEST_F(HelpWindowTest, F1InTheWindowAndClosingIt) {
    ShowManualTopic("plates/saving");
    THelpWindow& w = Window();
    ASSERT_TRUE(Shows("/plates/saving.html"));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(w.Browser, &key);
    QTest::qWait(200);
    EXPECT_TRUE(Opened().isEmpty());
    EXPECT_TRUE(w.Browser->url().toString().endsWith("/plates/saving.html"));

    EXPECT_TRUE(w.close() == false || !w.isVisible());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(HelpWindow(), &w);
    ShowManualTopic("scanning/exposure");
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(Shows("/scanning/exposure.html"));
}

TEST_F(HelpWindowTest, AFailingWebViewSendsPagesToTheDefaultBrowser) {
    ShowManualTopic("");
    ASSERT_TRUE(Shows("/index.html"));
    ASSERT_TRUE(ShowInHelpWindow("chrome://kill", "Zentrel User Manual"));
    ASSERT_TRUE(QTest::qWaitFor([] { return HelpWindowFailed() && !HelpWindow(); }, Patience));
    ASSERT_EQ(Opened().size(), 1);
    EXPECT_EQ(Opened()[0], "chrome://kill");

    ShowManualTopic("plates/saving");
    EXPECT_EQ(HelpWindow(), nullptr);
    ASSERT_EQ(Opened().size(), 2);
    EXPECT_TRUE(Opened()[1].endsWith("/plates/saving.html"));
    EXPECT_FALSE(ShowInHelpWindow(ManualServerURL("index.html"), "Zentrel User Manual"));
}
