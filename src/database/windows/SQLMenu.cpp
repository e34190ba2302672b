/*
 * Runs the modal dialog in which a database is picked from the server list. A tree node is
 * identified by its path, which doubles as the nick passed to Servers(), and its depth decides
 * what may be done with it: 0 is a server, 1 a user, 2 a database. Execute fills the tree and
 * blocks until OkButtonClick accepts or the dialog is closed. The add, create and remove handlers
 * change the list in Servers() first and then call RefillTree, which rebuilds the tree and
 * restores expansion and selection by path.
 */
#include "database/windows/SQLMenu.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

#include "core/text/UniqueLists.h"
#include "database/connection/StorableText.h"
#include "database/schema/MysqlMoltrax.h"
#include "database/servers/DNS.h"
#include "database/servers/Servers.h"
#include "database/windows/ConnectionEdit.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/FormClass.h"

namespace zentrel {

namespace {

std::unique_ptr<TSQLMenuForm> TheSQLMenuForm;

const QString NoDatabaseCaption = QStringLiteral("Click to select database");
constexpr int MaxListedChildren = 8;

QString NodePath(const QTreeWidgetItem* node) { return TreeNodePath(node, QStringLiteral("/")); }

// Counts the ancestors, so a top-level server gives 0, a user below it 1 and a database below that
// 2. The node must not be null.
int Level(const QTreeWidgetItem* node) {
    int level = 0;
    for (const QTreeWidgetItem* p = node->parent(); p; p = p->parent()) ++level;
    return level;
}

template <typename F>
void ForEachNode(QTreeWidget& tree, F f) {
    // The iterator yields null past the last item, which ends the loop; nodes of every level are
    // visited, whether expanded or not.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) f(*it);
}

// The first children's texts joined by ", ", " and <n> more" after them;
// "none" without children.
QString ChildList(const QTreeWidgetItem* node) {
    if (node->childCount() == 0) return QStringLiteral("none");
    QStringList texts;
    for (int i = 0; i < node->childCount() && i < MaxListedChildren; ++i) texts << node->child(i)->text(0);
    QString list = texts.join(QStringLiteral(", "));
    // With 11 children the loop above stops after 8 texts, and this adds " and 3 more".
    if (node->childCount() > MaxListedChildren)
        list += QStringLiteral(" and %1 more").arg(node->childCount() - MaxListedChildren);
    return list;
}

// Only the success of the lookup matters here; the parameters found are dropped. An empty nick
// counts as unresolved without asking the list.
bool Resolves(const QString& nick) {
    TConnectionParameters p;
    return !nick.isEmpty() && Servers().GetParameters(nick, p);
}

}  // namespace

TSQLMenuForm::TSQLMenuForm(QWidget* parent) : QDialog(parent) {
    SetFormClass(*this, "TSQLMenuForm");
    setWindowTitle(QStringLiteral("Database Connection"));
    // setWindowFlags replaces the whole set of flags, so the title bar and close button have to be
    // named again beside the stay-on-top hint.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    TreeView = new QTreeWidget;
    TreeView->setHeaderHidden(true);
    TreeView->setIndentation(19);
    TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView->setSelectionMode(QAbstractItemView::SingleSelection);
    ScrollBox1 = new QScrollArea;
    ScrollBox1->setWidgetResizable(true);
    // The scroll area takes ownership of the tree, which was made without a parent.
    ScrollBox1->setWidget(TreeView);

    Panel1 = new QWidget;
    AddEditDB = new QPushButton(QStringLiteral("Add/Change "), Panel1);
    CreateDBbutton = new QPushButton(QStringLiteral("Create New Database"), Panel1);
    RemoveBtn = new QPushButton(QStringLiteral("Remove"), Panel1);
    OkBtn = new QPushButton(QStringLiteral("Ok"), Panel1);
    CloseBtn = new QPushButton(QStringLiteral("Close"), Panel1);
    RefreshBtn = new QPushButton(QStringLiteral("Refresh"), Panel1);
    newDB = new QLineEdit(QStringLiteral("moltrax"), Panel1);
    auto* grid = new QGridLayout(Panel1);
    grid->addWidget(AddEditDB, 0, 0);
    grid->addWidget(RemoveBtn, 0, 1);
    grid->addWidget(RefreshBtn, 0, 2);
    grid->addWidget(CreateDBbutton, 1, 0);
    grid->addWidget(newDB, 1, 1, 1, 2);
    grid->addWidget(OkBtn, 2, 1);
    grid->addWidget(CloseBtn, 2, 2);

    StatusBar = new QStatusBar;
    StatusBar->setSizeGripEnabled(false);
    const int widths[2] = {150, 300};
    for (int i = 0; i < 2; ++i) {
        StatusPanels[i] = new QLabel;
        StatusPanels[i]->setFixedWidth(widths[i]);
        StatusBar->addWidget(StatusPanels[i]);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ScrollBox1, 1);
    layout->addWidget(Panel1);
    layout->addWidget(StatusBar);
    resize(460, 420);

    connect(TreeView, &QTreeWidget::itemClicked, this, [this] { TreeViewClick(); });
    // Qt emits this signal for other mouse buttons too. It comes while the button is still down,
    // so the current button state tells a left double click from the rest.
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (QGuiApplication::mouseButtons() & Qt::LeftButton) TreeViewDoubleClick(item);
    });
    connect(AddEditDB, &QPushButton::clicked, this, [this] { AddEditDBClick(); });
    connect(CreateDBbutton, &QPushButton::clicked, this, [this] { CreateDBbuttonClick(); });
    connect(newDB, &QLineEdit::returnPressed, this, [this] { CreateDBbuttonClick(); });
    connect(RemoveBtn, &QPushButton::clicked, this, [this] { RemoveBtnClick(); });
    connect(OkBtn, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { reject(); });
    connect(RefreshBtn, &QPushButton::clicked, this, [this] { RefreshBtnClick(); });
    // In a QDialog an auto-default button is pressed by Enter. Turning this off keeps Enter in
    // newDB from also clicking a button besides starting CreateDBbuttonClick.
    for (QPushButton* b : {AddEditDB, CreateDBbutton, RemoveBtn, OkBtn, CloseBtn, RefreshBtn}) b->setAutoDefault(false);
    Messages = new TMessageWindow([this](unsigned msg, WPARAM, LPARAM) { return HandleMessage(msg); }, this);
    // FormCreate writes into StatusPanels, so it has to run after the panels are made.
    FormCreate();
}

TSQLMenuForm::~TSQLMenuForm() = default;

void TSQLMenuForm::FormCreate() {
    try {
        TMysqlCustom probe;
        StatusPanels[0]->setText("Client " + probe.ClientInfo());
    } catch (...) {
        // Without the client library the panel stays empty.
    }
}

HWND TSQLMenuForm::Handle() const { return Messages->Handle(); }

// Panel 0 holds the client library text and panel 1 the messages written by SetStatus; no other
// index is valid.
QString TSQLMenuForm::StatusText(int panel) const { return StatusPanels[panel]->text(); }

void TSQLMenuForm::SetStatus(const QString& text) { StatusPanels[1]->setText(text); }

QTreeWidgetItem* TSQLMenuForm::SelectedNode() const {
    const QList<QTreeWidgetItem*> items = TreeView->selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

bool TSQLMenuForm::Execute(QLabel* lb, bool aSetSelected) {
    SetSelected = aSetSelected;
    move(QCursor::pos());
    CurrentLabel = lb;
    SetStatus(QString());
    // While a refresh is running the buttons stay as RefreshBtnClick left them, hidden, until
    // WM_SERVERLISTREFRESHED shows them.
    if (!Servers().Refreshing()) ShowButtons(true);
    const QString caption = lb ? lb->text() : QString();
    try {
        Servers().FillTree(*TreeView);
        // Only a caption that starts with "/" is taken for a nick and reported when it is not
        // found. Other captions, such as the "Click to select database" placeholder, pass
        // silently.
        if (!SelectNick(caption) && caption.startsWith(u'/')) SetStatus("Not in the list: " + caption);
    } catch (...) {
        // The tree opens as far as it was filled.
    }
    const bool chosen = exec() == QDialog::Accepted;
    if (lb) {
        // OkButtonClick has stored Nick before accepting. After a cancel the label keeps its text,
        // and only an empty one gets the placeholder. The tooltip is set last so that it matches
        // the final text.
        if (chosen) lb->setText(Nick);
        if (lb->text().isEmpty()) lb->setText(NoDatabaseCaption);
        lb->setToolTip(lb->text());
    }
    return chosen;
}

// Only a database node closes the dialog. Any other selection clears Nick, so that no earlier
// choice lingers, and leaves the dialog open with a message.
void TSQLMenuForm::OkButtonClick() {
    QTreeWidgetItem* node = SelectedNode();
    if (node && Level(node) == 2) {
        Nick = NodePath(node);
        if (SetSelected) Servers().SetSelected(Nick);
        accept();
    } else {
        Nick.clear();
        SetStatus(QStringLiteral("Database is not selected"));
    }
}

void TSQLMenuForm::TreeViewDoubleClick(QTreeWidgetItem* item) {
    if (!item || Level(item) != 2) return;
    // OkButtonClick reads the tree's selection, not an argument, so the clicked item is made
    // current first.
    TreeView->setCurrentItem(item);
    OkButtonClick();
}

void TSQLMenuForm::TreeViewClick() {
    if (QTreeWidgetItem* node = SelectedNode()) SetStatus(NodePath(node));
}

// Opens the connection editor, prefilled from the selected node if it resolves and blank
// otherwise, then stores the login. Cancelling the editor leaves the list and the tree unchanged.
void TSQLMenuForm::AddEditDBClick() {
    TConnectionParameters old;
    QTreeWidgetItem* node = SelectedNode();
    const QString nodePath = node ? NodePath(node) : QString();
    const bool resolved = node && Servers().GetParameters(nodePath, old);
    QString host = resolved ? old.Host : QString(), port = resolved ? old.Port : QString();
    QString user = resolved ? old.User : QString(), password = resolved ? old.Password : QString();
    TConnectionEditor& editor = ConnectionEditor();
    if (!editor.Execute(host, port, user, password)) return;
    const QString shortName = editor.HostShortName->text().trimmed();
    if (shortName.isEmpty()) TDNS::AddRecord(host.trimmed(), QString());
    Servers().Add(host, port, user, password, shortName);

    TConnectionParameters selected;
    // Add may have changed what the program's selected nick resolves to, so the nick is rebuilt
    // from its current parameters and stored only when the text differs.
    if (Servers().GetParameters(Servers().Selected(), selected)) {
        const QString rebuilt = TServers::MakeNick(selected.Host, selected.Port, selected.User, selected.Database);
        if (rebuilt != Servers().Selected()) Servers().SetSelected(rebuilt);
    }
    QString show = TServers::MakeNick(host.trimmed(), port.trimmed(), user.trimmed(), QString());
    // If host (ignoring case), port and user are unchanged, for example after a new password only,
    // the original path is kept, so a selected database node stays selected. Otherwise the tree
    // moves to the edited login's own node.
    if (resolved && old.Host.compare(host.trimmed(), Qt::CaseInsensitive) == 0 && old.Port == port.trimmed() &&
        old.User == user.trimmed())
        show = nodePath;
    RefillTree(show);
}

void TSQLMenuForm::CreateDBbuttonClick() {
    QTreeWidgetItem* node = SelectedNode();
    const QString name = newDB->text().trimmed();
    // A server node carries no login to connect with, so a user or database node is required.
    if (!node || Level(node) < 1 || name.isEmpty()) return;
    if (!Storable("The database name \"" + name + "\"", name)) return;
    const QString path = NodePath(node);
    TMysqlMoltrax db;
    if (!db.Connect(path)) return;
    // A database that already exists is not created again, but it is still added to the list
    // below.
    if (!db.DBExists(name)) db.CreateDB(ToAnsi(name));
    TConnectionParameters p;
    if (!Servers().GetParameters(path, p)) return;
    // The server is asked again after the creation attempt, so the list gets the name only if the
    // database is really there. The tree is refilled in either case.
    if (db.DBExists(name)) Servers().Add(p.Host, p.Port, p.User, p.Password, QString(), name);
    RefillTree(TServers::MakeNick(p.Host, p.Port, p.User, name));
}

// Expects a server or user node. RemoveBtnClick lifts a database node to its user first, so the
// else branch can rely on a parent.
QString TSQLMenuForm::RemoveQuestion(QTreeWidgetItem* node) const {
    QString question;
    if (Level(node) == 0) {
        question = QStringLiteral("Forget the server \"%1\" and its users (%2)?").arg(node->text(0), ChildList(node));
    } else {
        question = QStringLiteral("Forget the user \"%1\" on \"%2\" and its databases (%3)?")
                       .arg(node->text(0), node->parent()->text(0), ChildList(node));
    }
    return question + QStringLiteral("\r\nThe databases stay on the server; only this list forgets them.");
}

void TSQLMenuForm::RemoveBtnClick() {
    QTreeWidgetItem* node = SelectedNode();
    TConnectionParameters p;
    if (!node || !Servers().GetParameters(NodePath(node), p)) {
        SetStatus(QStringLiteral("Select a server or a user to remove"));
        return;
    }
    // Databases are not removed singly: choosing one means forgetting its user. The parameters in
    // p were read before this step, and their user is still the right one.
    if (Level(node) == 2) node = node->parent();
    if (MessageDlg(RemoveQuestion(node), TMsgDlgType::mtWarning, mbYes | mbNo) != mrYes) return;
    // For a server node the user is passed empty, so that the deletion covers the server and not
    // one login.
    Servers().Delete(p.Host, p.Port, Level(node) == 0 ? QString() : p.User);
    // The deletion may have taken away the login behind the program's selected nick or behind this
    // form's Nick. Each is looked up again and cleared if it no longer resolves.
    if (!Servers().Selected().isEmpty() && !Resolves(Servers().Selected())) Servers().SetSelected(QString());
    if (!Nick.isEmpty() && !Resolves(Nick)) Nick.clear();
    RefillTree(QString());
}

void TSQLMenuForm::RefreshBtnClick() {
    ShowButtons(false);
    // The callbacks capture the window handle by value and not the form, and they only send
    // messages; the work on the tree and buttons is done in HandleMessage.
    const HWND handle = Handle();
    Servers().Refresh([handle] { SendMessage(handle, WM_SERVERLISTUPDATED); },
                      [handle] { SendMessage(handle, WM_SERVERLISTREFRESHED); });
}

LRESULT TSQLMenuForm::HandleMessage(unsigned msg) {
    // The empty nick makes RefillTree keep the user's present selection while results come in.
    if (msg == WM_SERVERLISTUPDATED) RefillTree(QString());
    if (msg == WM_SERVERLISTREFRESHED) ShowButtons(true);
    return 0;
}

void TSQLMenuForm::RefillTree(const QString& aNick) {
    QString nick = aNick;
    // The selected node's path has to be read before FillTree rebuilds the tree.
    if (nick.isEmpty())
        if (QTreeWidgetItem* node = SelectedNode()) nick = NodePath(node);
    // Paths are remembered rather than item pointers, so nothing depends on items outliving
    // FillTree. A path that is gone afterwards is simply not expanded.
    QSet<QString> expanded;
    ForEachNode(*TreeView, [&](QTreeWidgetItem* item) {
        if (item->isExpanded()) expanded.insert(NodePath(item));
    });
    // Painting is held back until expansion and selection are restored, so the half-built tree is
    // not shown.
    TreeView->setUpdatesEnabled(false);
    Servers().FillTree(*TreeView);
    ForEachNode(*TreeView, [&](QTreeWidgetItem* item) {
        if (expanded.contains(NodePath(item))) item->setExpanded(true);
    });
    if (!nick.isEmpty()) SelectNick(nick);
    TreeView->setUpdatesEnabled(true);
}

bool TSQLMenuForm::SelectNick(const QString& aNick) {
    QString nick = aNick;
    TConnectionParameters p;
    // A nick the list can resolve is rewritten by MakeNick, so that a different spelling of the
    // same entry can still equal a node path. An unresolved nick is compared as it stands. Without
    // a match the selection is left alone.
    if (!nick.isEmpty() && Servers().GetParameters(nick, p)) nick = TServers::MakeNick(p.Host, p.Port, p.User, p.Database);
    for (QTreeWidgetItemIterator it(TreeView); *it; ++it) {
        if (NodePath(*it) == nick) {
            TreeView->setCurrentItem(*it);
            TreeView->scrollToItem(*it);
            return true;
        }
    }
    return false;
}

void TSQLMenuForm::ShowButtons(bool Visible) {
    // Ok and Close are not in this group, so a database can still be chosen during a refresh.
    for (QPushButton* b : {AddEditDB, RemoveBtn, RefreshBtn, CreateDBbutton}) b->setVisible(Visible);
}

void TSQLMenuForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TreeView->setFocus();
    // The zero-delay timer puts the call off until this event has returned to the event loop.
    // Having the form as context cancels it if the form is destroyed first.
    if (Shown) QTimer::singleShot(0, this, [this] { Shown(*this); });
}

void CreateSQLMenuForm() {
    // A second call keeps the existing form.
    if (!TheSQLMenuForm) TheSQLMenuForm = std::make_unique<TSQLMenuForm>();
}

void FreeSQLMenuForm() { TheSQLMenuForm.reset(); }

TSQLMenuForm& SQLMenuForm() {
    if (!TheSQLMenuForm) throw EAssertionFailed(QStringLiteral("The database chooser is not created"));
    return *TheSQLMenuForm;
}

}  // namespace zentrel
