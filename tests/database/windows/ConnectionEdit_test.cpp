/*
 * Drives the connection editor through Execute, with the operator's edits and button presses
 * supplied by the Shown callback. The four connection strings go in by reference, and the tests
 * check which of them change after OK or Cancel. The login check is followed through the window
 * caption and the recorded message boxes. What the dialog showed is copied into locals inside the
 * callback and compared once Execute has returned.
 */
#include "database/windows/ConnectionEdit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "WindowsTestSupport.h"
#include "database/servers/DNS.h"

namespace zentrel::test {
namespace {

class ConnectionEditTest : public TWindowsDbTest {
protected:
    void SetUp() override {
        TWindowsDbTest::SetUp();
        // Set after the base SetUp so that this hook is the one in force. Each box is recorded as
        // "caption|text" and answered with OK; a box without a caption therefore starts with the
        // bar, as in "|Connected".
        SetDialogHook({[this](const TMessageBoxRequest& r) {
                           Boxes << r.Caption + "|" + r.Text;
                           return mrOk;
                       },
                       {}});
    }
    TConnectionEditor Editor;
};

TEST_F(ConnectionEditTest, TestShowsTheServerVersionInTheCaption) {
    QString host = Server.Host, port = Port(), user = Server.User, password = Server.Password;
    QString caption;
    Editor.Shown = [&](TConnectionEditor& e) {
        e.LoginButton->click();
        caption = e.windowTitle();
        // A successful login does not accept the dialog: Cancel still makes Execute return false.
        e.CancelButton->click();
    };
    EXPECT_FALSE(Editor.Execute(host, port, user, password));
    EXPECT_EQ(caption, Server.Host + " Server Info: " + Moltrax->GetServerInfo());
    EXPECT_EQ(Boxes, QStringList({"|Connected"}));
}

// A port that is not a whole number becomes "0", the default port, where
// the test server does not listen.
TEST_F(ConnectionEditTest, APortThatIsNoNumberBecomesZeroAndFails) {
    QString host = Server.Host, port = "abc", user = Server.User, password = Server.Password;
    QString caption, portText;
    Editor.Shown = [&](TConnectionEditor& e) {
        e.LoginButton->click();
        caption = e.windowTitle();
        portText = e.Port->text();
        e.CancelButton->click();
    };
    EXPECT_FALSE(Editor.Execute(host, port, user, password));
    // Cancel leaves the caller's string at "abc"; only the edit field was turned into "0".
    EXPECT_EQ(port, "abc");
    EXPECT_EQ(portText, "0");
    EXPECT_EQ(caption, "Test Failed");
    EXPECT_TRUE(Boxes.contains("Test Failed|Test Failed"));
    for (const QString& line : Logged) EXPECT_FALSE(line.contains(Server.Password)) << line.toStdString();
}

TEST_F(ConnectionEditTest, OkTakesTheEditsAndAnEmptyPortBecomesZero) {
    TDNS::AddRecord("db.example", "lab");
    QString host = "db.example", port = "3306", user = "u", password = "p";
    QString shortName;
    Editor.Shown = [&](TConnectionEditor& e) {
        // The short name comes from the DNS record added above, looked up for the host passed in,
        // before the host is edited.
        shortName = e.HostShortName->text();
        e.Host->setText("db2.example");
        e.Port->setText("  ");
        e.User->setText("v");
        e.Password->setText("q");
        e.OkButton->click();
    };
    EXPECT_TRUE(Editor.Execute(host, port, user, password));
    EXPECT_EQ(shortName, "lab");
    EXPECT_EQ(QStringList({host, port, user, password}), QStringList({"db2.example", "0", "v", "q"}));
    EXPECT_EQ(Editor.Port->text(), "0");
}

TEST_F(ConnectionEditTest, ThePasswordShowsOnlyWithShowPassword) {
    EXPECT_EQ(Editor.Password->echoMode(), QLineEdit::Password);
    Editor.ShowPassword->setChecked(true);
    EXPECT_EQ(Editor.Password->echoMode(), QLineEdit::Normal);
    Editor.ShowPassword->setChecked(false);
    EXPECT_EQ(Editor.Password->echoMode(), QLineEdit::Password);
}

}  // namespace
}  // namespace zentrel::test
