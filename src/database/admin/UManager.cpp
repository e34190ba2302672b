/*
 * Runs a dialog that administers the accounts of a MySQL server: it lists, creates and drops
 * users, changes passwords and gives read-only or full access to ticked databases. The work goes
 * through one root connection, which ConnectBtnClick opens and closing the dialog ends; connecting
 * also fills the user list and the two database lists that later commands read. A click on a user
 * turns the server's grants into ticks, and the access buttons turn ticks into grants and read
 * them back. The same connection serves the service database, the updates and the colony
 * thumbnails, while hashing runs on MainDB.
 */
#include "database/admin/UManager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/graphics/FittedImage.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/Syslogger.h"
#include "core/windows/ControlHelpers.h"
#include "database/connection/BlobImages.h"
#include "database/connection/PrivilegeNames.h"
#include "database/connection/SafeSql.h"
#include "database/connection/StorableText.h"
#include "database/schema/MysqlMoltrax.h"
#include "database/schema/ServiceDatabase.h"
#include "database/servers/DNS.h"
#include "database/servers/Servers.h"
#include "database/storage/MainDB.h"
#include "database/updates/ApplyUpdates.h"
#include "database/updates/Uupdatetable.h"
#include "database/windows/SQLMenu.h"
#include "imaging/images/ULumoBitmap.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/FormClass.h"

namespace zentrel {

namespace {

const QString ManagerSection = QStringLiteral("Manager");
// The user-name column of servers that do not tell its length.
constexpr int OldestUserNameLength = 16;


// Takes two grid cells, the caption at row and the edit at row + 1, so the next labelled line
// starts two rows further down: the connection fields fill rows 0 and 1, the new user rows 2 and
// 3.
QLineEdit* LabelledEdit(QGridLayout& grid, int row, int column, const QString& caption) {
    auto* edit = new QLineEdit;
    grid.addWidget(new QLabel(caption), row, column);
    grid.addWidget(edit, row + 1, column);
    return edit;
}

QPushButton* Button(QVBoxLayout& column, const QString& caption, const QString& hint = {}) {
    auto* button = new QPushButton(caption);
    button->setToolTip(hint);
    column.addWidget(button);
    return button;
}

QVBoxLayout* Titled(QHBoxLayout& row, const QString& title, QWidget* control) {
    auto* column = new QVBoxLayout;
    column->addWidget(new QLabel(title));
    column->addWidget(control);
    row.addLayout(column);
    return column;
}

// Names kept out of the user list, so that no command here can pick them. The empty name of an
// anonymous account must stay out as well, because SelectedUser returns an empty string for
// "nobody selected".
bool SystemAccount(const QString& name) {
    static const QStringList hidden = {QStringLiteral("root"), QStringLiteral("mariadb.sys"),
                                       QStringLiteral("mysql"), QStringLiteral("PUBLIC")};
    return name.isEmpty() || hidden.contains(name, Qt::CaseInsensitive);
}

// GRANT reads "_" and "%" of a database name as patterns: the name is escaped
// so that exactly that database is granted.
QByteArray GrantedDatabase(const QString& database) { return SqlIdentifier(GrantPattern(ToAnsi(database))); }

// Columns of mysql.user that can hold a password hash, depending on the server; ShowPrivileges
// shows a star for them. Case is ignored in the comparison.
bool MaskedColumn(const QString& name) {
    return name.compare(QStringLiteral("Password"), Qt::CaseInsensitive) == 0 ||
           name.compare(QStringLiteral("authentication_string"), Qt::CaseInsensitive) == 0;
}

std::unique_ptr<TManager> TheManager;

}  // namespace

bool TakesPasswordExpireNever(int major, int minor, int patch) {
    return major >= 5 && minor >= 7 && patch >= 4;
}

QString ManagerDefaultHost() {
    return MainIniFile().ReadString(ManagerSection, QStringLiteral("DefaultHost"), QString());
}

// Reads back what SetManagerAdminPassword wrote. The ini file holds the scrambled form, so the two
// functions must change together or stored passwords become unreadable.
QString ManagerAdminPassword() {
    return UnscramblePassword(MainIniFile().ReadString(ManagerSection, QStringLiteral("AdminPassword"), QString()));
}

void SetManagerAdminPassword(const QString& password) {
    MainIniFile().WriteString(ManagerSection, QStringLiteral("AdminPassword"), ScramblePassword(password));
}

TManager::TManager(QWidget* parent) : QDialog(parent), Connection(std::make_unique<TMysqlMoltrax>()) {
    SetFormClass(*this, "TManager");
    setWindowTitle(QStringLiteral("Manager"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    BuildControls();
}

TManager::~TManager() = default;

// Runs once, from the constructor. The controls are made without a parent and come to belong to
// the dialog when their layouts are added to its main layout. Signals are connected last, so the
// texts set here do not set off HostChange.
void TManager::BuildControls() {
    auto* top = new QGridLayout;
    Host = new QComboBox;
    Host->setEditable(true);
    Host->setEditText(QStringLiteral("Host"));
    top->addWidget(new QLabel(QStringLiteral("Host")), 0, 0);
    top->addWidget(Host, 1, 0);
    Port = LabelledEdit(*top, 0, 1, QStringLiteral("Port"));
    Port->setText(QStringLiteral("3306"));
    RootPassword = LabelledEdit(*top, 0, 2, QStringLiteral("Root Password"));
    RootPassword->setEchoMode(QLineEdit::Password);
    ConnectBtn = new QPushButton(QStringLiteral("Connect"));
    top->addWidget(ConnectBtn, 1, 3);
    NewUser = LabelledEdit(*top, 2, 0, QStringLiteral("New User Name"));
    Password = LabelledEdit(*top, 2, 1, QStringLiteral("Password"));
    DBLabel = new QLabel(QStringLiteral("Click to select database"));
    DBLabel->setToolTip(QStringLiteral("Click here to select Database"));
    DBLabel->hide();
    // A QLabel has no clicked signal; eventFilter watches for the mouse release instead.
    DBLabel->installEventFilter(this);
    top->addWidget(DBLabel, 3, 2);

    auto* lists = new QHBoxLayout;
    UserList = new QListWidget;
    GlobalPriv = new QTableWidget;
    GlobalPriv->horizontalHeader()->hide();
    GlobalPriv->verticalHeader()->hide();
    GlobalPriv->verticalHeader()->setDefaultSectionSize(GlobalPriv->fontMetrics().height() + 6);
    ReadOnlyList = new QListWidget;
    FullAccessList = new QListWidget;
    Titled(*lists, QStringLiteral("Users"), UserList);
    Titled(*lists, QStringLiteral("Global Privileges"), GlobalPriv);
    Titled(*lists, QStringLiteral("Databases Read Only"), ReadOnlyList);
    Titled(*lists, QStringLiteral("Databases Full Access"), FullAccessList);

    auto* buttons = new QVBoxLayout;
    CreateUserBtn = Button(*buttons, QStringLiteral("Create Read Only User"));
    CreateNewRWUser = Button(*buttons, QStringLiteral("Create Full Access User"));
    ChangePassword = Button(*buttons, QStringLiteral("Change Password"));
    DeleteUser = Button(*buttons, QStringLiteral("Delete User"));
    ReadOnlyBtn = Button(*buttons, QStringLiteral("Read Only"));
    FullAccessBtn = Button(*buttons, QStringLiteral("Full Access"));
    InitBtn = Button(*buttons, QStringLiteral("Init"), QStringLiteral("Recreates Service Table. Does NOT erase data."));
    ApplyUpdates = Button(*buttons, QStringLiteral("Apply Updates (Full Access List)"),
                          QStringLiteral("Use Full Access List to select databases"));
    UpdateColonyThumbs = Button(*buttons, QStringLiteral("Update Colony Thumbs"),
                                QStringLiteral("Creates thumbs in checked databases from Full Access List"));
    StopUpdateBtn = Button(*buttons, QStringLiteral("Stop Update"));
    Speed = new QLabel;
    Speed->setMinimumWidth(200);
    buttons->addWidget(Speed);
    Rehash = Button(*buttons, QStringLiteral("Update Plate Hashes in ->"));
    Rehash->setEnabled(false);
    buttons->addStretch();
    CloseBtn = Button(*buttons, QStringLiteral("Close"));
    lists->addLayout(buttons);
    // The four lists share the spare width as 2 : 5 : 3 : 3, with the most for the privilege grid.
    // The button column at index 4 has no stretch and keeps its natural width.
    for (const auto& [index, stretch] : {std::pair{0, 2}, {1, 5}, {2, 3}, {3, 3}}) lists->setStretch(index, stretch);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(lists, 1);
    resize(1300, 640);

    connect(Host, &QComboBox::editTextChanged, this, [this] { HostChange(); });
    connect(RootPassword, &QLineEdit::returnPressed, this, [this] { ConnectBtnClick(); });
    connect(Password, &QLineEdit::returnPressed, this, [this] { CreateNewRWUser->setFocus(); });
    connect(ConnectBtn, &QPushButton::clicked, this, [this] { ConnectBtnClick(); });
    connect(UserList, &QListWidget::itemClicked, this, [this] { UserListClick(); });
    connect(CreateUserBtn, &QPushButton::clicked, this, [this] { CreateUserBtnClick(); });
    connect(CreateNewRWUser, &QPushButton::clicked, this, [this] { CreateNewRWUserClick(); });
    connect(ChangePassword, &QPushButton::clicked, this, [this] { ChangePasswordClick(); });
    connect(DeleteUser, &QPushButton::clicked, this, [this] { DeleteUserClick(); });
    connect(ReadOnlyBtn, &QPushButton::clicked, this, [this] { ReadOnlyBtnClick(); });
    connect(FullAccessBtn, &QPushButton::clicked, this, [this] { FullAccessBtnClick(); });
    connect(InitBtn, &QPushButton::clicked, this, [this] { InitBtnClick(); });
    connect(ApplyUpdates, &QPushButton::clicked, this, [this] { ApplyUpdatesClick(); });
    connect(UpdateColonyThumbs, &QPushButton::clicked, this, [this] { UpdateColonyThumbsClick(); });
    connect(StopUpdateBtn, &QPushButton::clicked, this, [this] { StopUpdateBtnClick(); });
    connect(Rehash, &QPushButton::clicked, this, [this] { RehashClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
}

// The dialog object is reused between runs, so the lists of the last server are emptied first.
// They stay empty until ConnectBtnClick fills them. Returns when the dialog is closed.
void TManager::Execute() {
    FillHosts();
    UserList->clear();
    ReadOnlyList->clear();
    FullAccessList->clear();
    Servers().AddLabel(DBLabel);
    exec();
}

// Offers the default host first and then the known servers. Names that differ only in case count
// as one, and the first spelling stays: "Lab" followed by "LAB" gives just "Lab".
void TManager::FillHosts() {
    QStringList names;
    auto add = [&names](const QString& name) {
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive)) names << name;
    };
    add(ManagerDefaultHost());
    for (int i = 0; i < Servers().Count(); ++i) add(Servers().HostName(i));
    // Clearing and refilling the box changes its edit text, so the text the operator had typed is
    // kept and put back afterwards.
    const QString text = Host->currentText();
    Host->clear();
    Host->addItems(names);
    Host->setEditText(text);
}

void TManager::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The call is queued, so Shown runs from the event loop, after the show event has been dealt
    // with, and may itself work with the open dialog.
    if (Shown) QMetaObject::invokeMethod(this, [this] { Shown(*this); }, Qt::QueuedConnection);
}

void TManager::closeEvent(QCloseEvent* event) {
    Connection->D_isconnect();
    QDialog::closeEvent(event);
}

// The event is passed on to the base class after the click is handled, so the label still gets its
// normal treatment.
bool TManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBLabel && event->type() == QEvent::MouseButtonRelease) DBLabelClick();
    return QDialog::eventFilter(watched, event);
}

// Each change of the host text puts the stored administrator password into the field, replacing
// what was typed there. A password entered by hand must therefore come after the host.
void TManager::HostChange() { RootPassword->setText(ManagerAdminPassword()); }

// A connection can fail in two ways, by an exception with its own message or by a false result;
// both leave the lists as they were. After success the users and databases of the new server
// replace the old ones.
void TManager::ConnectBtnClick() {
    bool connected = false;
    try {
        connected = Connection->Connect(QStringLiteral("NOname"), Host->currentText(), Port->text(),
                                        QStringLiteral("root"), RootPassword->text());
    } catch (const Exception& e) {
        ShowMessage(e.Message());
        return;
    }
    if (!connected) {
        ShowMessage(QStringLiteral("Cannot connect to server"));
        return;
    }
    // Kept for ApplyUpdatesClick, which hands the port on together with the connection.
    ConnectionPort = Connection->Port();
    RefreshUserList();
    QStringList databases;
    Connection->GetDbList(databases);
    // Both lists get the same databases and differ only in their ticks. They start unticked
    // because no user is chosen yet.
    for (QListWidget* list : {ReadOnlyList, FullAccessList}) {
        list->clear();
        for (const QString& name : databases) {
            auto* item = new QListWidgetItem(name, list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
}

// Empties the list first, which also drops the selection, so SelectedUser returns an empty string
// until a user is clicked again.
void TManager::RefreshUserList() {
    UserList->clear();
    Connection->MysqlQuery("use mysql");
    // An account in MySQL is a name plus a host, so one name can have several rows; the grouping
    // lists it once.
    for (const TMysqlRow& row : Connection->Select("select User from user group by User")) {
        const QString name = FromAnsi(row.at(0));
        if (!SystemAccount(name)) UserList->addItem(name);
    }
}

QString TManager::SelectedUser() const {
    const QListWidgetItem* item = UserList->currentItem();
    return item ? item->text() : QString();
}

// Builds the quoted account name used in the statements, with the host '%': a user abc becomes
// 'abc'@'%'. Accounts of the same name at other hosts are different accounts and are not meant by
// it.
QByteArray TManager::Account(const QString& user) { return SqlLiteral(*Connection, user) + "@'%'"; }

void TManager::UserListClick() {
    const QString user = SelectedUser();
    if (user.isEmpty()) return;
    ShowPrivileges(SqlLiteral(*Connection, user));
}

// Expects the name already quoted by SqlLiteral, since it goes into the statements as it stands.
// The grid is filled from mysql.user, the ticks from mysql.db.
void TManager::ShowPrivileges(const QByteArray& user) {
    Connection->MysqlQuery("use mysql");
    TFieldList fields;
    const TMysqlResult rows = Connection->Select("select * from user where User=" + user, fields);
    if (!rows.empty()) {
        GlobalPriv->clear();
        // The table is turned on its side: one line for each field, with the field name in column
        // 0 and one further column for each account row. A user with two hosts gives three
        // columns.
        GlobalPriv->setRowCount(fields.Count());
        GlobalPriv->setColumnCount(static_cast<int>(rows.size()) + 1);
        for (int line = 0; line < fields.Count(); ++line) {
            const QString name = fields[line].FieldName;
            GlobalPriv->setItem(line, 0, new QTableWidgetItem(name));
            for (size_t k = 0; k < rows.size(); ++k) {
                const QString value = MaskedColumn(name) ? QStringLiteral("*") : FromAnsi(rows[k].at(line));
                GlobalPriv->setItem(line, static_cast<int>(k) + 1, new QTableWidgetItem(value));
            }
        }
    }
    AutoSizeGridColumns(*GlobalPriv, 0, 0);
    // CheckDatabases only sets ticks, so those of the user shown before must be cleared first.
    for (QListWidget* list : {ReadOnlyList, FullAccessList})
        for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(Qt::Unchecked);
    // The two lists are ticked independently: a grant that has both Delete_priv and Select_priv
    // set to Y is ticked in both.
    CheckDatabases(user, "Delete_priv", *FullAccessList);
    CheckDatabases(user, "Select_priv", *ReadOnlyList);
}

// Ticks the databases in which the user holds the given privilege. The list must already hold the
// server's databases, because a grant whose name is not found in it is deleted from mysql.db. The
// column name goes into the statement unquoted and comes from constants in ShowPrivileges.
void TManager::CheckDatabases(const QByteArray& user, const QByteArray& column, QListWidget& list) {
    const TMysqlResult rows =
        Connection->Select("select Db from db where " + column + "='Y' and User=" + user);
    for (const TMysqlRow& row : rows) {
        // Db holds the name as a grant pattern, so it is turned back into a plain name before it
        // is compared with the list.
        const QString name = FromAnsi(GrantPatternName(row.at(0)));
        const auto found = list.findItems(name, Qt::MatchExactly);
        if (!found.isEmpty()) {
            found.first()->setCheckState(Qt::Checked);
        } else {
            // The delete uses the stored value, not the converted name, because it has to match
            // the row exactly.
            Connection->MysqlQuery("delete from db where Db=" + SqlLiteral(*Connection, row.at(0)) +
                                   " and User=" + user);
        }
    }
}

// Creates the account for any host with the password from the Password field, and returns whether
// the server accepted it. The checks that need no server come first, and each refusal tells the
// operator why. Name clashes are looked for in the filled list without regard to case, so "Anna"
// is refused when "anna" exists.
bool TManager::CreateUser(const QString& name) {
    if (name.isEmpty() || name.compare(QStringLiteral("root"), Qt::CaseInsensitive) == 0 ||
        !UserList->findItems(name, Qt::MatchFixedString).isEmpty() || Password->text().isEmpty()) {
        ShowMessage(QStringLiteral("Cannot create User '") + name + QStringLiteral("'"));
        return false;
    }
    if (!Storable(QStringLiteral("The user name"), name) || !StorableSecret(QStringLiteral("The password"), Password->text()))
        return false;
    if (!Connection->Connected()) {
        ShowMessage(QStringLiteral("Not connected to MySQL server"));
        return false;
    }
    // The length is measured on the converted text, the form in which the name is sent, not on the
    // QString.
    if (const int length = UserNameLength(); ToAnsi(name).size() > length) {
        ShowMessage("User name '" + name + "' is longer than the server's " + QString::number(length) +
                    " characters");
        return false;
    }
    int major = 0, minor = 0, patch = 0;
    bool created = false;
    if (Connection->GetVersion(major, minor, patch)) {
        const QByteArray expire = TakesPasswordExpireNever(major, minor, patch) ? " PASSWORD EXPIRE NEVER" : "";
        // The statement is built in parts so that a second text can be passed along with it, the
        // same statement with '*' in place of the password.
        const QByteArray head = "CREATE USER " + Account(name) + " IDENTIFIED BY ";
        created = Connection->MysqlQuery(head + SqlLiteral(*Connection, Password->text()) + expire,
                                         FromAnsi(head + "'*'" + expire));
    }
    // The list is read again whether or not the statement succeeded, so it shows what the server
    // holds.
    RefreshUserList();
    return created;
}

// Asks the server for the width of its user name column, since this differs between servers.
int TManager::UserNameLength() {
    const TMysqlResult rows = Connection->Select(
        "SELECT character_maximum_length FROM information_schema.columns WHERE table_schema='mysql' AND "
        "table_name='user' AND column_name='User'");
    // No row, a null or a value that is no number gives 0, and then OldestUserNameLength is used.
    const int length = rows.empty() || rows[0].empty() ? 0 : rows[0][0].toInt();
    return length > 0 ? length : OldestUserNameLength;
}

void TManager::CreateUserBtnClick() { CreateUser(NewUser->text().trimmed()); }

// Gives the new user only the global rights. Access to single databases follows later, through the
// ticks and FullAccessBtnClick.
void TManager::CreateNewRWUserClick() {
    const QString name = NewUser->text().trimmed();
    if (CreateUser(name)) GrantFullAccessGlobals(Account(name));
}

// Grants what a full access user needs outside its own databases: running the routines of the
// service database, and the global RELOAD and REFERENCES rights. Expects an account with its host,
// as Account builds it.
void TManager::GrantFullAccessGlobals(const QByteArray& account) {
    Connection->MysqlQuery("GRANT EXECUTE ON " + SqlIdentifier(QByteArray(ServiceDatabaseName)) + ".* TO " + account);
    Connection->MysqlQuery("GRANT RELOAD ON *.* TO " + account);
    Connection->MysqlQuery("GRANT REFERENCES ON *.* TO " + account);
    Connection->MysqlQuery("FLUSH PRIVILEGES");
}

// Changes the password for the name at each of its hosts, unlike the commands that use Account and
// reach only '%'.
void TManager::ChangePasswordClick() {
    const QString user = SelectedUser();
    if (user.isEmpty() || Password->text().trimmed().isEmpty()) return;
    // The confirmation comes last in the condition, so the operator is not asked about a password
    // that is refused anyway.
    if (!StorableSecret(QStringLiteral("The password"), Password->text()) || !AreYouSure()) return;
    Connection->MysqlQuery("use mysql");
    const QByteArray name = SqlLiteral(*Connection, user);
    for (const TMysqlRow& row : Connection->Select("select Host from user where User=" + name)) {
        const QByteArray head = "ALTER USER " + name + "@" + SqlLiteral(*Connection, row.at(0)) + " IDENTIFIED BY ";
        // The first failure ends the loop: hosts handled before it have the new password, those
        // after it keep the old one.
        if (!Connection->MysqlQuery(head + SqlLiteral(*Connection, Password->text()), FromAnsi(head + "'*'"))) {
            MessageDlg(Connection->LastErrorStr, TMsgDlgType::mtError, mbOK);
            return;
        }
    }
    Connection->MysqlQuery("FLUSH PRIVILEGES");
}

// Drops the '%' account alone. If the name also exists at another host, it is still in the list
// after the refresh.
void TManager::DeleteUserClick() {
    const QString user = SelectedUser();
    if (user.isEmpty() || !AreYouSure()) return;
    Connection->MysqlQuery("DROP USER " + Account(user));
    RefreshUserList();
}

QStringList TManager::CheckedNames(const QListWidget& list) {
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->checkState() == Qt::Checked) names << list.item(i)->text();
    return names;
}

// Grants SELECT on the databases ticked in the read-only list; ticks in the other list play no
// part.
void TManager::ReadOnlyBtnClick() {
    const QString user = SelectedUser();
    if (user.isEmpty() || !Connection->Connected()) return;
    const QByteArray account = Account(user);
    Connection->MysqlQuery("REVOKE ALL PRIVILEGES ON *.* FROM " + account);
    for (const QString& database : CheckedNames(*ReadOnlyList))
        Connection->MysqlQuery("GRANT SELECT ON " + GrantedDatabase(database) + ".* TO " + account);
    Connection->MysqlQuery("FLUSH PRIVILEGES");
    // Reads the grants back from the server, so the ticks show what is really in force and not
    // what was asked for.
    ShowPrivileges(SqlLiteral(*Connection, user));
}

// Works from the ticks of the full access list. It needs the user in two forms: the account with
// its host for GRANT and REVOKE, and the quoted name alone for setaccess and ShowPrivileges.
void TManager::FullAccessBtnClick() {
    const QString user = SelectedUser();
    if (user.isEmpty() || !Connection->Connected()) return;
    const QByteArray account = Account(user);
    const QByteArray name = SqlLiteral(*Connection, user);
    Connection->MysqlQuery("REVOKE ALL PRIVILEGES ON *.* FROM " + account);
    // Must follow the REVOKE, which takes away the global rights that are granted here.
    GrantFullAccessGlobals(account);
    // GrantFullAccess calls setaccess without a database name, so the service database has to be
    // the current one.
    Connection->MysqlQuery("use " + SqlIdentifier(QByteArray(ServiceDatabaseName)));
    for (const QString& database : CheckedNames(*FullAccessList)) {
        // Stops at the first database that fails; the ones before it keep their new access, and
        // the ticks are not read again.
        if (!GrantFullAccess(account, name, database)) {
            ShowMessage(QStringLiteral("Error"));
            return;
        }
    }
    Connection->MysqlQuery("FLUSH PRIVILEGES");
    ShowPrivileges(name);
}

// Amazon servers get a plain GRANT, and its result is not looked at, so true is returned in any
// case. Other servers go through the stored function setaccess, which takes host, database and
// user as separate arguments.
bool TManager::GrantFullAccess(const QByteArray& account, const QByteArray& user, const QString& database) {
    if (Connection->Amazon()) {
        Connection->MysqlQuery("GRANT ALL PRIVILEGES ON " + GrantedDatabase(database) + ".* TO " + account);
        return true;
    }
    const TMysqlResult rows =
        Connection->Select("select setaccess('%'," + SqlLiteral(*Connection, database) + "," + user + ")");
    // No row, an empty row or the value 0 counts as failure.
    return !rows.empty() && !rows.front().empty() && rows.front().front() != "0";
}

void TManager::InitBtnClick() {
    if (!Connection->Connected() || !AreYouSure()) return;
    InitServiceDatabase(*Connection);
}

void TManager::ApplyUpdatesClick() {
    Tupdatetable window(this);
    // The namespace is needed: inside the class, ApplyUpdates alone names the button.
    zentrel::ApplyUpdates(*Connection, ConnectionPort, CheckedNames(*FullAccessList), window);
}

// Switches the controls that could start other work on the connection or change the ticks during a
// thumbnail run. StopUpdateBtn is left out on purpose of the run: it has to stay usable while the
// others are disabled.
void TManager::SetCommandsEnabled(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             Host, Port, RootPassword, ConnectBtn, UserList, NewUser, Password, CreateUserBtn, CreateNewRWUser,
             ChangePassword, DeleteUser, ReadOnlyBtn, FullAccessBtn, InitBtn, ApplyUpdates, UpdateColonyThumbs,
             ReadOnlyList, FullAccessList, CloseBtn})
        control->setEnabled(enabled);
}

// Handles the databases ticked in the full access list one after another on the main thread. An
// error in one is logged and the next one follows.
void TManager::UpdateColonyThumbsClick() {
    StopUpdate = false;
    if (!Connection->Connected()) return;
    // Only "Stop Update" acts while the run pumps window messages.
    SetCommandsEnabled(false);
    for (const QString& database : CheckedNames(*FullAccessList)) {
        try {
            MakeThumbnails(database);
        } catch (const std::exception& e) {
            // The run of this database ends without a message; the next one follows.
            LogIfStarted("Colony thumbnails of " + database + " stopped: " + QString::fromUtf8(e.what()));
        }
    }
    SetCommandsEnabled(true);
    ShowMessage(QStringLiteral("Done"));
}

// Makes the missing thumbnails of one database. The ids are read in full beforehand, so the rows
// changed by the loop do not disturb it. A database that cannot be selected is skipped.
void TManager::MakeThumbnails(const QString& database) {
    if (!Connection->MysqlQuery("use " + SqlIdentifier(database))) return;
    const TMysqlResult ids = Connection->Select("SELECT id FROM colony where thumb is NULL");
    QElapsedTimer clock;
    clock.start();
    for (size_t p = 0; p < ids.size(); ++p) {
        const QByteArray id = SqlInteger(ParseSqlId(ids[p].at(0)).value_or(0));
        MakeThumbnail(id);
        const qint64 elapsed = clock.elapsed();
        // The display is renewed at every 32nd picture, and the check for 0 avoids a division by
        // zero in the first millisecond. The rate is pictures per second: 64 after 4000 ms gives
        // 64 * 1000 / 4000 = 16.
        if (p % 32 == 0 && elapsed != 0)
            Speed->setText(QString::number(p) + QStringLiteral(", rate=") +
                           QLocale().toString(static_cast<double>(p) * 1000.0 / static_cast<double>(elapsed)));
        // The loop blocks the main thread, so a click on the stop button is delivered here; the
        // flag is read right afterwards, between two pictures.
        QApplication::processEvents();
        if (ColonyDone) ColonyDone(*this);
        if (StopUpdate) break;
    }
}

// Writes the thumbnail of one colony and, where needed, replaces its picture by a smaller PNG. The
// id goes into the statements unquoted, so it must be the text of an integer, as MakeThumbnails
// passes it.
void TManager::MakeThumbnail(const QByteArray& id) {
    const TMysqlResult rows = Connection->Select("select imageformat,image from colony where id=" + id);
    // The colony may have been deleted since the ids were read.
    if (rows.empty()) return;
    const QByteArray format = rows.front().at(0);
    std::unique_ptr<QImage> image = BlobToBitmap(format, rows.front().at(1));
    // The exception leaves MakeThumbnails too, so the remaining pictures of this database are not
    // handled in this run.
    if (!image || image->isNull()) throw Exception(QStringLiteral("Colony %1 has no image").arg(QString::fromLatin1(id)));
    // BMP pictures are converted at any size, others only when wider than 512: a JPEG of 800
    // pixels is replaced, one of 400 keeps its stored picture and just gets a thumbnail.
    const bool convert = format == "BMP" || image->width() > 512;
    if (convert) {
        TSampleBitmap sample;
        sample.Assign(*image);
        sample.Resize512();
        *image = sample.Bitmap();
    }
    // Made after the conversion, so the thumbnail comes from the same picture that is stored. When
    // the picture is replaced, imageformat is set in the same statement, because the blob is
    // decoded by that column.
    const QByteArray thumb = Connection->EscapeString(ThumbnailJpeg(*image, 128));
    if (convert)
        Connection->MysqlQuery("UPDATE colony SET thumb='" + thumb + "',imageformat='PNG',image='" +
                               Connection->ImageToPNGString(image.get()) + "' where id=" + id);
    else
        Connection->MysqlQuery("UPDATE colony SET thumb='" + thumb + "' where id=" + id);
}

void TManager::DBLabelClick() { SQLMenuForm().Execute(DBLabel, true); }

// Hashing uses the program's main database connection, not the root connection of this dialog, and
// starts only when the database named on the label could be opened.
void TManager::RehashClick() {
    if (MainDB().Connect(DBLabel->text())) MainDB().Rehash();
}

void TManager::CloseBtnClick() {
    Connection->D_isconnect();
    done(mrOk);
}

// The dialog is a widget, so the application object must exist before this call, and FreeManager
// should come before that object goes. A second call replaces the first dialog, and references
// from Manager to the old one become invalid.
void CreateManager() { TheManager = std::make_unique<TManager>(); }
void FreeManager() { TheManager.reset(); }

// Valid only between CreateManager and FreeManager; outside that time it throws instead of
// returning a reference to nothing.
TManager& Manager() {
    if (!TheManager) throw EAssertionFailed(QStringLiteral("The manager window is not created"));
    return *TheManager;
}

}  // namespace zentrel
