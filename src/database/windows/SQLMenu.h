#pragma once
// TSQLMenuForm: the "Database Connection" chooser. It shows the server list
// as a tree of servers, logins and databases (a node's path, "/" before each
// text, is its nick) and lets the operator pick a database for a label, add
// or change a login (in the connection editor), forget a server or login,
// create a new application database, or refresh which databases each login
// reaches. A refresh runs on the server list's pool tasks and reaches the
// form as its private messages WM_SERVERLISTUPDATED (refill the tree) and
// WM_SERVERLISTREFRESHED (show the buttons again), sent on the main thread;
// they arrive also while the form is closed.
//
// Shown, when set, is called from inside the modal loop once the form shows,
// so that a caller can work it. Threads: main thread only. The program-wide
// instance is made by CreateSQLMenuForm and freed by FreeSQLMenuForm; it
// uses the program-wide server list and connection editor.

#include <QDialog>
#include <QPointer>
#include <functional>

#include "platform/Messages.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace zentrel {

constexpr unsigned WM_SERVERLISTUPDATED = WM_USER;       // 1024, after each server's result
constexpr unsigned WM_SERVERLISTREFRESHED = WM_USER + 1;  // 1025, when all are in

class TSQLMenuForm : public QDialog {
public:
    explicit TSQLMenuForm(QWidget* parent = nullptr);
    ~TSQLMenuForm() override;

    // Opens the chooser at the mouse for lb; True when a database was
    // chosen, whose nick lb then shows (and, with SetSelected, the program
    // selects). lb shows "Click to select database" rather than nothing; its
    // tooltip follows its text.
    bool Execute(QLabel* lb, bool SetSelected);
    // "Ok": chooses the selected database node.
    void OkButtonClick();
    // A double click on a database node chooses it; on other nodes nothing.
    void TreeViewDoubleClick(QTreeWidgetItem* item);
    void TreeViewClick();
    void AddEditDBClick();
    void CreateDBbuttonClick();
    void RemoveBtnClick();
    void RefreshBtnClick();
    // Refills the tree keeping expanded nodes; selects Nick, or the
    // selected node's path when Nick is empty.
    void RefillTree(const QString& aNick);
    bool SelectNick(const QString& aNick);
    void ShowButtons(bool Visible);

    // The selected node; null when none.
    QTreeWidgetItem* SelectedNode() const;
    QString StatusText(int panel) const;
    HWND Handle() const;

    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanels[2] = {nullptr, nullptr};
    QScrollArea* ScrollBox1 = nullptr;
    QTreeWidget* TreeView = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* AddEditDB = nullptr;
    QPushButton* CreateDBbutton = nullptr;
    QPushButton* RemoveBtn = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* RefreshBtn = nullptr;
    QLineEdit* newDB = nullptr;
    QString Nick;
    std::function<void(TSQLMenuForm&)> Shown;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void SetStatus(const QString& text);
    QString RemoveQuestion(QTreeWidgetItem* node) const;
    LRESULT HandleMessage(unsigned msg);

    bool SetSelected = false;
    QPointer<QLabel> CurrentLabel;
    TMessageWindow* Messages = nullptr;
};

void CreateSQLMenuForm();
void FreeSQLMenuForm();
// The program-wide chooser; raises EAssertionFailed before CreateSQLMenuForm.
TSQLMenuForm& SQLMenuForm();

}  // namespace zentrel
