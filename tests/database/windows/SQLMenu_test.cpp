/*
 * Drives the database chooser through its widgets and checks what each action leaves in the tree,
 * the label, the status texts and the server list. Run hands a callback to the form's Shown,
 * Execute calls it while the dialog is open, and the values it captures are compared after the
 * dialog has closed. Message boxes are answered with Answer and their texts collected in Boxes,
 * both kept by the base fixture. The refresh tests add a second server that accepts and stays
 * mute, so that a refresh stays half done for as long as a test needs.
 */
#include "database/windows/SQLMenu.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "TestSupport.h"
#include "WindowsTestSupport.h"
#include "core/text/UniqueLists.h"
#include "database/connection/SafeSql.h"
#include "database/servers/Servers.h"
#include "database/windows/ConnectionEdit.h"

namespace zentrel::test {
namespace {

// A port that accepts connections and never answers them, until Release:
// a server survey on it waits until then and fails.
class TSilentServer {
public:
    TSilentServer() {
        FSocket = socket(AF_INET, SOCK_STREAM, 0);
        // The braces zero sin_port, so bind lets the system pick a free port; getsockname below
        // reads the chosen one back.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        bind(FSocket, reinterpret_cast<sockaddr*>(&address), size);
        // Nothing calls accept: the system completes the connections in the backlog, so a client
        // gets connected and then waits for a greeting.
        listen(FSocket, 8);
        getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &size);
        Port = QString::number(ntohs(address.sin_port));
    }
    ~TSilentServer() { Release(); }
    // Runs twice when a test calls it before the destructor does. The -1 keeps the second call
    // from closing a descriptor number that may belong to something else by then.
    void Release() {
        if (FSocket >= 0) close(FSocket);
        FSocket = -1;
    }
    QString Port;

private:
    int FSocket = -1;
};

QString Path(const QTreeWidgetItem* node) { return TreeNodePath(node, QStringLiteral("/")); }

class SQLMenuTest : public TWindowsDbTest {
protected:
    void SetUp() override {
        TWindowsDbTest::SetUp();
        // Questions are answered No unless a test changes this, so a removal leaves the list as it
        // was.
        Answer = mrNo;
        CreateConnectionEditor();
        Form = std::make_unique<TSQLMenuForm>();
        Label.setText(QStringLiteral("Click to select database"));
    }
    // Takes things down in the reverse order of SetUp: the form goes before the editor it opens,
    // and both before the base fixture.
    void TearDown() override {
        Form.reset();
        FreeConnectionEditor();
        TWindowsDbTest::TearDown();
    }
    // The empty database part makes this the path of the login's node, the parent of its database
    // nodes.
    QString LoginNick() const { return TServers::MakeNick(Server.Host, Port(), Server.User, QString()); }
    // Searches the tree anew on each call, because a refresh refills it and a pointer kept from
    // before might be dangling. Null means that no node has the path; the refresh tests poll for
    // that to change.
    QTreeWidgetItem* Node(const QString& path) {
        for (QTreeWidgetItemIterator it(Form->TreeView); *it; ++it)
            if (Path(*it) == path) return *it;
        return nullptr;
    }
    QString SelectedPath() const { return Path(Form->SelectedNode()); }
    // Not the opposite of ButtonsHidden: with some buttons hidden and others not, both return
    // false. isHidden reads the button's own state, whether or not the dialog around it is on
    // screen.
    bool ButtonsShown() const {
        return !Form->AddEditDB->isHidden() && !Form->RemoveBtn->isHidden() && !Form->RefreshBtn->isHidden() &&
               !Form->CreateDBbutton->isHidden();
    }
    bool ButtonsHidden() const {
        return Form->AddEditDB->isHidden() && Form->RemoveBtn->isHidden() && Form->RefreshBtn->isHidden() &&
               Form->CreateDBbutton->isHidden();
    }
    // Opens the chooser for Label, runs work in it and closes it with Close
    // unless work closed it; the result of Execute.
    bool Run(const std::function<void(TSQLMenuForm&)>& work, bool setSelected = true) {
        // work is copied into the handler, which stays in Form until the next Run replaces it.
        // What work captures by reference needs to live only until Execute returns.
        Form->Shown = [work](TSQLMenuForm& f) {
            work(f);
            // A dialog left open would keep Execute from returning, so Close is clicked unless a
            // choice has closed it.
            if (f.isVisible()) f.CloseBtn->click();
        };
        return Form->Execute(&Label, setSelected);
    }
    // Edits the test database's node in the chooser; the selected path after.
    QString EditTheDatabaseNode() {
        // The caller sets ConnectionEditor().Shown first: that handler fills in and accepts the
        // editor the click opens, so the path read after the click is the one after the edit.
        QString selected;
        Run([&](TSQLMenuForm& f) {
            f.TreeView->setCurrentItem(Node(DatabaseNick()));
            f.AddEditDB->click();
            selected = SelectedPath();
        });
        return selected;
    }

    std::unique_ptr<TSQLMenuForm> Form;
    QLabel Label;
};

struct TOpenCase {
    const char* Name;
    // Null stands for DatabaseNick(), which is known only once the fixture is set up.
    const char* Caption;
    bool Selected;
    const char* Status;
};

TEST_F(SQLMenuTest, OpensOnTheLabelsNick) {
    const TOpenCase cases[] = {
        {"no database", "Click to select database", false, ""},
        {"unlisted nick", "/nowhere/x/y", false, "Not in the list: /nowhere/x/y"},
        {"listed nick", nullptr, true, ""},
    };
    for (const TOpenCase& t : cases) {
        SCOPED_TRACE(t.Name);
        Label.setText(t.Caption ? QString::fromLatin1(t.Caption) : DatabaseNick());
        // Differs from each expected status, so a handler that never ran cannot pass for an empty
        // status text.
        QString status = "<not shown>", selected;
        EXPECT_FALSE(Run([&](TSQLMenuForm& f) {
            status = f.StatusText(1);
            selected = SelectedPath();
        }));
        EXPECT_EQ(status, t.Status);
        EXPECT_EQ(selected, t.Selected ? DatabaseNick() : QString());
        // Holds although the dialog was cancelled: opening it is enough to bring the tooltip in
        // line with the label.
        EXPECT_EQ(Label.toolTip(), Label.text());
    }
    EXPECT_TRUE(Form->StatusText(0).startsWith("Client "));
}

TEST_F(SQLMenuTest, ADoubleClickChoosesOnlyADatabase) {
    QString status;
    bool openAfterLogin = false;
    const bool chosen = Run([&](TSQLMenuForm& f) {
        // The handler is called directly, without mouse events. On a login it must leave the
        // dialog open, or the second call would have nothing to choose in.
        f.TreeViewDoubleClick(Node(LoginNick()));
        openAfterLogin = f.isVisible();
        f.TreeViewDoubleClick(Node(DatabaseNick()));
    });
    EXPECT_TRUE(openAfterLogin);
    EXPECT_TRUE(chosen);
    // One choice shows up in the label, its tooltip, the form's Nick and, as setSelected defaults
    // to true, the program's selected database.
    EXPECT_EQ(Label.text(), DatabaseNick());
    EXPECT_EQ(Label.toolTip(), DatabaseNick());
    EXPECT_EQ(Form->Nick, DatabaseNick());
    EXPECT_EQ(Servers().Selected(), DatabaseNick());
}

TEST_F(SQLMenuTest, OkOnALoginKeepsTheDialogOpen) {
    QString status, clicked;
    bool open = false;
    EXPECT_FALSE(Run([&](TSQLMenuForm& f) {
        f.TreeView->setCurrentItem(Node(LoginNick()));
        // The click writes the node's path to status text 1; it is captured before OK replaces it
        // with the refusal.
        f.TreeViewClick();
        clicked = f.StatusText(1);
        f.OkBtn->click();
        open = f.isVisible();
        status = f.StatusText(1);
    }));
    EXPECT_EQ(clicked, LoginNick());
    EXPECT_TRUE(open);
    EXPECT_EQ(status, "Database is not selected");
    EXPECT_EQ(Label.text(), "Click to select database");
}

TEST_F(SQLMenuTest, AChoiceWithoutSetSelectedLeavesTheProgramsDatabase) {
    Servers().SetSelected("/elsewhere/u/db");
    EXPECT_TRUE(Run([&](TSQLMenuForm& f) {
        f.TreeView->setCurrentItem(Node(DatabaseNick()));
        f.OkBtn->click();
    }, false));
    // With setSelected false the choice reaches the label but not Servers(), which keeps the nick
    // set above.
    EXPECT_EQ(Label.text(), DatabaseNick());
    EXPECT_EQ(Servers().Selected(), "/elsewhere/u/db");
}

TEST_F(SQLMenuTest, RemovingAServerNamesEightLoginsAndForgetsOnYes) {
    // Ten logins on one host, of which only user3 has a database. Port "0" does not appear in the
    // nick, as farNick shows.
    for (int i = 0; i < 10; ++i)
        Servers().Add("far.invalid", "0", QString("user%1").arg(i), "pw", "", i == 3 ? "db" : "");
    const QString farNick = "/far.invalid/user3/db";
    Servers().SetSelected(farNick);
    Form->Nick = farNick;
    // At most eight users are named and the rest counted: ten logins give user0 to user7 and "2
    // more".
    const QString question =
        "Forget the server \"far.invalid\" and its users (user0, user1, user2, user3, user4, user5, user6, user7 and 2 "
        "more)?\r\nThe databases stay on the server; only this list forgets them.";
    // No has to come first, since the Yes pass forgets the logins that both passes ask about.
    for (TModalResult reply : {mrNo, mrYes}) {
        Answer = reply;
        Boxes.clear();
        Run([&](TSQLMenuForm& f) {
            f.TreeView->setCurrentItem(Node("/far.invalid"));
            f.RemoveBtn->click();
        });
        EXPECT_EQ(Boxes, QStringList({question}));
        TConnectionParameters p;
        // GetParameters tells whether the nick is still listed. Yes also has to empty both places
        // that held the forgotten nick, the program's selection and the form's Nick.
        EXPECT_EQ(Servers().GetParameters(farNick, p), reply == mrNo);
        EXPECT_EQ(Servers().Selected(), reply == mrNo ? farNick : QString());
        EXPECT_EQ(Form->Nick, reply == mrNo ? farNick : QString());
    }
}

TEST_F(SQLMenuTest, RemovingALoginNamesItsDatabasesAndNeedsASelection) {
    QString status;
    Run([&](TSQLMenuForm& f) {
        // The label holds no nick, so the tree opens without a selection and this click gives a
        // status text but no box; hence the single entry in Boxes below.
        f.RemoveBtn->click();
        status = f.StatusText(1);
        // A database node stands for its login here: the question names the user and lists the
        // databases that would go with it.
        f.TreeView->setCurrentItem(Node(DatabaseNick()));
        f.RemoveBtn->click();
    });
    EXPECT_EQ(status, "Select a server or a user to remove");
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Boxes[0], "Forget the user \"" + Server.User + "\" on \"" + TServers::HostPort(Server.Host, Port()) +
                            "\" and its databases (" + QString::fromLatin1(DatabaseName) +
                            ")?\r\nThe databases stay on the server; only this list forgets them.");
    TConnectionParameters p;
    EXPECT_TRUE(Servers().GetParameters(DatabaseNick(), p));
}

TEST_F(SQLMenuTest, EditingThePasswordKeepsTheSelection) {
    ConnectionEditor().Shown = [](TConnectionEditor& e) {
        e.Password->setText("changed");
        e.OkButton->click();
    };
    const QString selected = EditTheDatabaseNode();
    // The password is not part of the nick, so the node keeps its path.
    EXPECT_EQ(selected, DatabaseNick());
    TConnectionParameters p;
    ASSERT_TRUE(Servers().GetParameters(DatabaseNick(), p));
    EXPECT_EQ(p.Password, "changed");
}

TEST_F(SQLMenuTest, ANewShortNameMovesTheSelectedNickAndItsLabels) {
    Servers().SetSelected(DatabaseNick());
    QLabel registered;
    Servers().AddLabel(&registered);
    ConnectionEditor().Shown = [](TConnectionEditor& e) {
        e.HostShortName->setText("labhost");
        e.OkButton->click();
    };
    const QString selected = EditTheDatabaseNode();
    // The short name takes the place of the host in the path, while port, user and database stay.
    const QString aliased = "/labhost:" + Port() + "/" + Server.User + "/" + QString::fromLatin1(DatabaseName);
    EXPECT_EQ(Servers().Selected(), aliased);
    EXPECT_EQ(registered.text(), aliased);
    EXPECT_EQ(selected, aliased);
    // The label is a local variable whose address was given to Servers(), so it has to be
    // unregistered before it is destroyed.
    Servers().RemoveLabel(&registered);
}

TEST_F(SQLMenuTest, CreatingADatabaseRecordsItAndMakesTheSchemaOnlyWhenNew) {
    const QByteArray existing = ExtraDatabase("old"), created = ExtraDatabase("new");
    // Created by plain SQL, so this database exists without tables; the other name is left for the
    // dialog to create.
    Exec("CREATE DATABASE " + SqlIdentifier(existing));
    for (const QByteArray& name : {existing, created}) {
        SCOPED_TRACE(name.constData());
        QString selected;
        Run([&](TSQLMenuForm& f) {
            f.TreeView->setCurrentItem(Node(LoginNick()));
            f.newDB->setText(QString::fromLatin1(name));
            // Return in the edit box and the button must do the same, so each of the two names
            // takes one of the ways.
            if (name == created)
                emit f.newDB->returnPressed();
            else
                f.CreateDBbutton->click();
            selected = SelectedPath();
        });
        const QString nick = TServers::MakeNick(Server.Host, Port(), Server.User, QString::fromLatin1(name));
        EXPECT_EQ(selected, nick);
        TConnectionParameters p;
        EXPECT_TRUE(Servers().GetParameters(nick, p));
        // The plate table stands for the schema: one match in the new database, none in the old
        // one, which is recorded but left as it was.
        const QStringList tables = Rows("SELECT count(*) FROM information_schema.tables WHERE table_schema=" +
                                        SqlLiteral(*Admin, name) + " AND table_name='plate'");
        EXPECT_EQ(tables, QStringList({name == created ? "1" : "0"}));
    }
}

// Pairs a server that answers with one that does not. Fresh exists on the real server but not yet
// in the list, so its node appearing in the tree is the sign that the real server has answered.
class SQLMenuRefreshTest : public SQLMenuTest {
protected:
    void SetUp() override {
        SQLMenuTest::SetUp();
        Servers().Add("127.0.0.1", Silent.Port, "nobody", "pw", "", "kept");
        Fresh = ExtraDatabase("fresh");
        Moltrax->CreateDB(Fresh);
    }
    QString FreshNick() const {
        return TServers::MakeNick(Server.Host, Port(), Server.User, QString::fromLatin1(Fresh));
    }
    // Both levels need expanding, since a login can be marked expanded under a collapsed server
    // node; LoginExpanded checks both for the same reason.
    void ExpandLogin() {
        Node(TServers::MakeNick(Server.Host, Port(), QString(), QString()))->setExpanded(true);
        Node(LoginNick())->setExpanded(true);
    }
    bool LoginExpanded() {
        QTreeWidgetItem* login = Node(LoginNick());
        return login && login->isExpanded() && login->parent()->isExpanded();
    }

    TSilentServer Silent;
    QByteArray Fresh;
};

// The buttons stay hidden until the last server answered; the first
// answer refills the tree, keeping expanded nodes and the selection.
TEST_F(SQLMenuRefreshTest, HidesTheButtonsUntilDoneAndRefillsOnEachAnswer) {
    bool hiddenAtRefill = false, expanded = false, shownAtEnd = false;
    QString selected;
    Run([&](TSQLMenuForm& f) {
        ExpandLogin();
        f.TreeView->setCurrentItem(Node(DatabaseNick()));
        f.RefreshBtn->click();
        EXPECT_TRUE(ButtonsHidden());
        EXPECT_TRUE(ProcessEventsUntil([&] { return Node(FreshNick()) != nullptr; }));
        hiddenAtRefill = ButtonsHidden();
        expanded = LoginExpanded();
        selected = SelectedPath();
        // Must follow the captures above: once the mute server is released the refresh can end and
        // show the buttons again.
        Silent.Release();
        shownAtEnd = ProcessEventsUntil([&] { return ButtonsShown(); });
    });
    EXPECT_TRUE(hiddenAtRefill);
    EXPECT_TRUE(expanded);
    EXPECT_EQ(selected, DatabaseNick());
    EXPECT_TRUE(shownAtEnd);
}

// The messages reach the closed dialog; opened again during the refresh it
// keeps the buttons hidden until the refresh ends.
TEST_F(SQLMenuRefreshTest, AClosedDialogFollowsTheRefresh) {
    Run([&](TSQLMenuForm& f) {
        ExpandLogin();
        f.RefreshBtn->click();
    });
    // Run has closed the dialog right after the refresh began, so the tree is filled here while it
    // is not shown.
    ASSERT_TRUE(ProcessEventsUntil([&] { return Node(FreshNick()) != nullptr; }));
    EXPECT_TRUE(LoginExpanded());
    bool hiddenOnOpen = false, shownAtEnd = false;
    Run([&](TSQLMenuForm&) {
        // Read before Release, while the silent server still holds up the refresh.
        hiddenOnOpen = ButtonsHidden();
        Silent.Release();
        shownAtEnd = ProcessEventsUntil([&] { return ButtonsShown(); });
    });
    EXPECT_TRUE(hiddenOnOpen);
    EXPECT_TRUE(shownAtEnd);
    EXPECT_TRUE(Node(FreshNick()) != nullptr);
}

}  // namespace
}  // namespace zentrel::test
