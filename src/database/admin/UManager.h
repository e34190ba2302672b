#pragma once
// TManager: the "Manager" window, through which an administrator works on one
// MySQL server as its root account: lists the accounts and their privileges,
// creates read-only and full-access users, changes and deletes them, grants
// read or full access per database, makes the service database, brings
// application databases up to the current schema and makes missing colony
// thumbnails.
//
// Outside text enters statements only as escaped string literals (user
// names, passwords) or quoted identifiers (database names); an account is the
// user name at host "%". A statement holding a password is logged with "*"
// in place of it.
//
// Settings ([Manager]): DefaultHost, the first host choice, and
// AdminPassword, the root password preset, stored scrambled as the passwords
// of the server list. Both are empty unless configured.
//
// Shown, when set, is called from inside the modal loop once the window
// shows, so that a caller can drive it. Main thread only. The program-wide
// instance is made by CreateManager and freed by FreeManager.

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace zentrel {

class TMysqlMoltrax;

// Whether CREATE USER takes PASSWORD EXPIRE NEVER on a server of that
// version: each of the three numbers compared by itself against 5.7.4.
bool TakesPasswordExpireNever(int major, int minor, int patch);

class TManager : public QDialog {
public:
    explicit TManager(QWidget* parent = nullptr);
    ~TManager() override;

    void Execute();

    // --- commands -----------------------------------------------------------
    void HostChange();
    void ConnectBtnClick();
    void UserListClick();
    void CreateUserBtnClick();
    void CreateNewRWUserClick();
    void ChangePasswordClick();
    void DeleteUserClick();
    void ReadOnlyBtnClick();
    void FullAccessBtnClick();
    void InitBtnClick();
    void ApplyUpdatesClick();
    void UpdateColonyThumbsClick();
    void StopUpdateBtnClick() { StopUpdate = true; }
    void DBLabelClick();
    void RehashClick();
    void CloseBtnClick();

    // Called after each colony of the thumbnail run, after window messages
    // were processed; lets a caller act at a given point of the run.
    std::function<void(TManager&)> ColonyDone;
    std::function<void(TManager&)> Shown;

    std::unique_ptr<TMysqlMoltrax> Connection;
    bool StopUpdate = false;
    int ConnectionPort = 0;

    QComboBox* Host = nullptr;
    QLineEdit* Port = nullptr;
    QLineEdit* RootPassword = nullptr;
    QPushButton* ConnectBtn = nullptr;
    QListWidget* UserList = nullptr;
    QTableWidget* GlobalPriv = nullptr;
    QListWidget* ReadOnlyList = nullptr;
    QListWidget* FullAccessList = nullptr;
    QLineEdit* NewUser = nullptr;
    QLineEdit* Password = nullptr;
    QPushButton* CreateUserBtn = nullptr;
    QPushButton* CreateNewRWUser = nullptr;
    QPushButton* ChangePassword = nullptr;
    QPushButton* DeleteUser = nullptr;
    QPushButton* ReadOnlyBtn = nullptr;
    QPushButton* FullAccessBtn = nullptr;
    QPushButton* InitBtn = nullptr;
    QPushButton* ApplyUpdates = nullptr;
    QPushButton* UpdateColonyThumbs = nullptr;
    QPushButton* StopUpdateBtn = nullptr;
    QLabel* Speed = nullptr;
    QPushButton* Rehash = nullptr;
    QLabel* DBLabel = nullptr;
    QPushButton* CloseBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void SetCommandsEnabled(bool enabled);
    void FillHosts();
    void RefreshUserList();
    QString SelectedUser() const;
    bool CreateUser(const QString& name);
    // The server's longest user name, from its user table's column.
    int UserNameLength();
    void GrantFullAccessGlobals(const QByteArray& account);
    void ShowPrivileges(const QByteArray& user);
    void CheckDatabases(const QByteArray& user, const QByteArray& column, QListWidget& list);
    bool GrantFullAccess(const QByteArray& account, const QByteArray& user, const QString& database);
    void MakeThumbnails(const QString& database);
    void MakeThumbnail(const QByteArray& id);
    QByteArray Account(const QString& user);
    static QStringList CheckedNames(const QListWidget& list);
};

void CreateManager();
void FreeManager();
// The program-wide window; raises EAssertionFailed before CreateManager.
TManager& Manager();

// The settings of the window.
QString ManagerDefaultHost();
QString ManagerAdminPassword();
void SetManagerAdminPassword(const QString& password);

}  // namespace zentrel
