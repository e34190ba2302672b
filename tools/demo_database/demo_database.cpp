// demo_database PORT PASSWORD-FILE PLATE-FILE [PREVIOUS-PORT]: prepares the
// run command's own MariaDB server, listening on 127.0.0.1:PORT with the root
// password held in the owner-only PASSWORD-FILE:
// - makes the application database "zentrel_demo" once (with the service
//   database the schema creation asks for first);
// - stores the plate of PLATE-FILE in it unless a plate of that name is
//   stored already, so repeated runs keep one demo plate;
// - registers the server's root login with that database in the user's
//   server list ("Servers.dat", owner-only, password scrambled) and selects
//   its nick, which the program's MainDB connects at start. A registration
//   on PREVIOUS-PORT (the same server on its former port) is removed.
// It reads the settings file of the program beside it (zentrel.ini), so the
// password is scrambled with the program's own scramble settings. The
// password never reaches the output or the log. It shows no window: the
// plate storage's progress window is made offscreen.

#include "analysis/plates/Plate.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/Syslogger.h"
#include "core/text/ExceptionText.h"
#include "database/schema/MysqlMoltrax.h"
#include "database/schema/ServiceDatabase.h"
#include "database/servers/Servers.h"
#include "database/constants/Constants1.h"
#include "database/windows/Triprogress.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

#include <QApplication>
#include <QFile>
#include <cstdio>
#include <exception>

namespace zentrel {

namespace {

const QString Host = QStringLiteral("127.0.0.1");
const QString User = QStringLiteral("root");
const QString DemoDatabase = QStringLiteral("zentrel_demo");

struct TArguments {
    QString Port, PasswordFile, PlateFile, PreviousPort;
};

void Say(const QString& text) { std::fprintf(stderr, "demo_database: %s\n", qPrintable(text)); }

QString ReadPassword(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) throw Exception("cannot read the password file " + fileName);
    const QString password = QString::fromUtf8(file.readAll()).trimmed();
    if (password.isEmpty()) throw Exception("the password file " + fileName + " is empty");
    return password;
}

// A message that would open a dialog goes to the standard error output.
void MessagesToOutput() {
    SetDialogHook({[](const TMessageBoxRequest& request) {
                       Say(request.Text);
                       return mrOk;
                   },
                   [](const TFileDialogRequest&) { return QString(); }});
}

void MakeDemoDatabase(TMysqlMoltrax& db) {
    if (db.DBExists(DemoDatabase)) return;
    if (!db.DBExists(QString::fromLatin1(ServiceDatabaseName)) && !InitServiceDatabase(db))
        throw Exception("the service database was not made: " + db.LastErrorStr);
    db.CreateDB(DemoDatabase.toLatin1());
    if (!db.DBExists(DemoDatabase)) throw Exception("the database " + DemoDatabase + " was not made");
    Say("made the database " + DemoDatabase);
}

void StoreDemoPlate(TMysqlMoltrax& db, const QString& plateFile) {
    db.SetDBName(DemoDatabase.toLatin1());
    if (!db.ConnectedToDB()) throw Exception("cannot select the database " + DemoDatabase);
    TPlate plate;
    plate.LoadFromFile(plateFile);
    if (!db.FindLast(plate.PlateName).isEmpty()) return;
    if (db.SavePlate(plate, true) <= 0) throw Exception("the plate " + plate.PlateName + " was not stored");
    Say("stored the plate " + plate.PlateName);
}

void Register(const TArguments& args, const QString& password) {
    TServers& servers = Servers();
    if (!args.PreviousPort.isEmpty() && args.PreviousPort != args.Port)
        servers.Delete(Host, args.PreviousPort, QString());
    servers.Add(Host, args.Port, User, password, QString(), DemoDatabase);
    servers.SetSelected(TServers::MakeNick(Host, args.Port, User, DemoDatabase));
}

void Prepare(const TArguments& args) {
    const QString password = ReadPassword(args.PasswordFile);
    {
        TMysqlMoltrax db;
        if (!db.Connect(QString(), Host, args.Port, User, password))
            throw Exception("cannot connect to 127.0.0.1:" + args.Port + ": " + db.LastErrorStr);
        MakeDemoDatabase(db);
        StoreDemoPlate(db, args.PlateFile);
    }
    Register(args, password);
}

// The program's settings file is the one beside this tool named "zentrel.ini".
TFolderSources ProgramFolderSources() {
    TFolderSources sources = PlatformFolderSources();
    sources.ProgramFile = QCoreApplication::applicationDirPath() + QStringLiteral("/zentrel");
    return sources;
}

}  // namespace

}  // namespace zentrel

int main(int argc, char** argv) {
    using namespace zentrel;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: demo_database PORT PASSWORD-FILE PLATE-FILE [PREVIOUS-PORT]\n");
        return 2;
    }
    const QStringList a = QCoreApplication::arguments();
    const TArguments args{a[1], a[2], a[3], argc == 5 ? a[4] : QString()};
    MessagesToOutput();
    StartDefaultIniFile(ProgramFolderSources());
    StartSyslogger();
    StartConstants1();
    CreateTriprogress();
    int result = 0;
    try {
        StartServers();
        Prepare(args);
    } catch (const std::exception&) {
        Say(ExceptionText(std::current_exception()));
        result = 1;
    }
    StopServers();
    FreeTriprogress();
    StopConstants1();
    StopSyslogger();
    StopDefaultIniFile();
    return result;
}
