/*
 * Opens, checks, restores and closes the server connection and selects its database. The Connect
 * overloads end in the one taking a numeric port, which stores the parameters that Reconnect later
 * uses again. SetDBName selects a database and fills the table cache, after which AfterConnectDB
 * runs. ConnectionHandle tells whether there is a client handle at all, fConnectedToDB whether a
 * database was selected on it; both must be kept in step, because each new handle starts without a
 * database.
 */
#include "database/connection/MysqlCustom.h"

#include "core/services/ErrorMessages.h"
#include "database/connection/MysqlLibrary.h"
#include "database/connection/MysqlTimeouts.h"
#include "database/connection/NickResolver.h"
#include "database/connection/StorableText.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

namespace zentrel {

TMysqlCustom::TMysqlCustom() = default;

TMysqlCustom::~TMysqlCustom() { D_isconnect(); }

bool TMysqlCustom::Connect(const QString& Nick) {
    TConnectionParameters p;
    TNickResolver* resolver = NickResolver();
    if (!resolver || !resolver->GetParameters(Nick, p)) return false;
    // An open connection under the same nick with a database selected is reused as it is.
    if (fNick == Nick && ConnectedToDB()) return true;
    const bool connected = Connect(Nick, p.Host, p.Port, p.User, p.Password);
    if (!connected || p.Database.isEmpty()) return connected;
    SetDBName(ToAnsi(p.Database));
    return ConnectedToDB();
}

bool TMysqlCustom::Connect(const QString& Nick, const QString& Host, const QString& Port,
                           const QString& User, const QString& Password) {
    bool ok = false;
    // " 3306 " gives 3306; an empty text or "3306a" raises.
    const int port = Port.trimmed().toInt(&ok);
    if (!ok) throw Exception("'" + Port + "' is not a valid integer value");
    return Connect(Nick, Host, User, Password, port);
}

bool TMysqlCustom::Connect(const QString& Nick, const QString& Host, const QString& User,
                           const QString& Password, int Port) {
    const TMysqlApi& api = MysqlApi();
    // The client sends code-page bytes: a character outside it would log in
    // with "?" in its place.
    if (!Storable(QStringLiteral("The host name"), Host) || !Storable(QStringLiteral("The user name"), User) ||
        !StorableSecret(QStringLiteral("The password"), Password)) {
        return false;
    }
    // Stored before the attempt, so that Reconnect can repeat a connect that failed. Texts refused
    // above leave the earlier parameters and connection untouched.
    fNick = Nick;
    fHost = ToAnsi(Host);
    fUser = ToAnsi(User);
    fPassword = ToAnsi(Password);
    fPort = Port;
    // Without this, SetDBName called with the former name would return early and the new handle
    // would have no database selected.
    fConnectedToDB = false;
    if (ConnectionHandle) api.mysql_close(ConnectionHandle);
    ConnectionHandle = api.mysql_init(nullptr);
    if (!ConnectionHandle) {
        ShowError(QStringLiteral("Init LibmySQL failed"));
        return false;
    }
    if (Host.trimmed().isEmpty() || User.trimmed().isEmpty()) {
        ShowError(QStringLiteral("Host and User Name are to be"));
        return false;
    }
    // "localhost" would make the client use the local socket.
    const bool local = Host.trimmed().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
    // Only this copy is replaced; fHost, and so Host(), keeps the text as given.
    const QByteArray host = local ? QByteArray("127.0.0.1") : fHost;
    const my_bool noReconnect = 0;
    // Options take effect only between mysql_init and mysql_real_connect. With the library's
    // reconnect on, the ping in Connected could replace the session unnoticed and lose an open
    // transaction.
    api.mysql_options(ConnectionHandle, MYSQL_OPT_RECONNECT, &noReconnect);
    api.mysql_options(ConnectionHandle, MYSQL_SET_CHARSET_NAME, MysqlCharset);
    const TMysqlTimeouts timeouts = MysqlTimeouts();
    api.mysql_options(ConnectionHandle, MYSQL_OPT_CONNECT_TIMEOUT, &timeouts.Connect);
    api.mysql_options(ConnectionHandle, MYSQL_OPT_READ_TIMEOUT, &timeouts.Read);
    api.mysql_options(ConnectionHandle, MYSQL_OPT_WRITE_TIMEOUT, &timeouts.Write);
    if (api.mysql_real_connect(ConnectionHandle, host.constData(), fUser.constData(),
                               fPassword.constData(), nullptr, static_cast<unsigned>(Port),
                               nullptr, 0)) {
        return true;
    }
    // The error is read from the handle, so it must be taken before the handle is closed. The null
    // afterwards makes Connected give False and prevents a second close.
    TakeError();
    ShowError(LastErrorStr);
    api.mysql_close(ConnectionHandle);
    ConnectionHandle = nullptr;
    return false;
}

void TMysqlCustom::SetDBName(const QByteArray& Value) {
    if (Value == fDBName && ConnectedToDB()) return;
    Tables.reset();
    // Set before Reconnect, which selects the database named in fDBName.
    fDBName = Value;
    fConnectedToDB = false;
    if (Value.isEmpty()) return;
    if (!Connected()) Reconnect();
    // A failed connect leaves no handle; here the name is dropped, whereas Reconnect by itself
    // keeps it.
    if (!ConnectionHandle) {
        fDBName.clear();
        return;
    }
    if (MysqlApi().mysql_select_db(ConnectionHandle, Value.constData()) != 0) {
        TakeError();
        MessageDlg(LastErrorStr, TMsgDlgType::mtError, mbOK);
        fDBName.clear();
        return;
    }
    // Set before the cache is filled, so that AfterConnectDB already finds the database marked as
    // selected.
    fConnectedToDB = true;
    FillTableCache();
}

void TMysqlCustom::FillTableCache() {
    Tables = std::make_unique<TTableList>();
    QStringList names;
    GetTableList(names);
    // All names go in first; the second loop then attaches the columns by the same index.
    for (const QString& name : names) Tables->Add(name);
    for (int i = 0; i < names.size(); ++i) {
        TMysqlResult rows = DescribeTable(names[i]);
        // The first table without a description ends the filling: later tables keep their names
        // without columns, and AfterConnectDB is not called. A database without tables does reach
        // it.
        if (rows.empty()) return;
        Tables->SetFieldList(i, std::move(rows));
    }
    AfterConnectDBResult = AfterConnectDB(fDBName);
}

bool TMysqlCustom::Reconnect() {
    if (Connected()) return true;
    if (fNick.isEmpty()) return false;
    // The database name outlives a failed connect: the next attempt, once
    // the server is back, selects it again. A database the server refuses
    // is forgotten.
    const QByteArray database = fDBName;
    // Connect clears fConnectedToDB, and the flag is set again only after the database is selected
    // below. The selection bypasses SetDBName, so the table cache is kept and AfterConnectDB does
    // not run again.
    const bool connected = Connect(fNick, FromAnsi(fHost), FromAnsi(fUser), FromAnsi(fPassword), fPort);
    fDBName = database;
    if (!connected) return false;
    if (database.isEmpty()) return true;
    if (MysqlApi().mysql_select_db(ConnectionHandle, database.constData()) == 0) {
        fConnectedToDB = true;
        return true;
    }
    TakeError();
    ShowError(QString::number(LastError) + " " + LastErrorStr);
    fDBName.clear();
    return false;
}

void TMysqlCustom::D_isconnect() {
    fConnectedToDB = false;
    // The destructor comes through here, perhaps after the library was unloaded; MysqlApi would
    // then raise. The parameters and database name stay, so Reconnect can still use them.
    if (ConnectionHandle && MysqlLibraryLoaded()) MysqlApi().mysql_close(ConnectionHandle);
    ConnectionHandle = nullptr;
    Tables.reset();
}

bool TMysqlCustom::Connected() {
    // Each call with a handle costs a round trip to the server; ConnectedToDB tests its flag first
    // to spare it.
    return ConnectionHandle && MysqlApi().mysql_ping(ConnectionHandle) == 0;
}

bool TMysqlCustom::ConnectedToDB() { return fConnectedToDB && Connected(); }

bool TMysqlCustom::ConnectedToDBMessage() {
    if (ConnectedToDB()) return true;
    ShowError(QStringLiteral("Not connected to a database"));
    return false;
}

bool TMysqlCustom::Amazon() const {
    return FromAnsi(fHost).contains(QLatin1String("amazon"), Qt::CaseInsensitive);
}

QString TMysqlCustom::GetServerInfo() {
    if (!Connected()) return {};
    return FromAnsi(MysqlApi().mysql_get_server_info(ConnectionHandle));
}

QString TMysqlCustom::ClientInfo() const {
    return QString::fromLatin1(MysqlApi().mysql_get_client_info());
}

bool TMysqlCustom::AfterConnectDB(const QByteArray&) { return true; }

void TMysqlCustom::TakeError() {
    const TMysqlApi& api = MysqlApi();
    // The library keeps only the latest call's error for a handle, so this must run before any
    // other call on it.
    LastError = static_cast<int>(api.mysql_errno(ConnectionHandle));
    LastErrorStr = FromAnsi(api.mysql_error(ConnectionHandle));
}

}  // namespace zentrel
