/*
 * Creates application databases, checks a database once it is selected, and keeps the links
 * between neighbouring taxonomy lists. Creation runs from CreateDB through CreateSchema, which
 * decides whether the name is permitted, to CreateTables. Statements sent with SendDirect raise an
 * Exception on failure, which CreateDB shows to the operator. CreateTaxonomyTable serves both new
 * databases and older ones that lack the table. These steps share one connection, so its current
 * database matters to every unqualified table name.
 */
#include "database/schema/MysqlMoltrax.h"

#include "core/services/ErrorMessages.h"
#include "core/services/Syslogger.h"
#include "database/connection/MysqlLibrary.h"
#include "database/connection/PrivilegeNames.h"
#include "database/connection/SafeSql.h"
#include "database/schema/ApplicationSchema.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

namespace zentrel {

void TMysqlMoltrax::CreateDB(const QByteArray& newdbname) {
    if (!ConnectionHandle) return;
    try {
        CreateSchema(newdbname);
    } catch (const Exception& e) {
        MessageDlg(e.Message(), TMsgDlgType::mtError, mbOK);
    }
    // The server follows the new database (and the service database before
    // it); the connection's own database is selected again so that later
    // statements reach the database this object reports.
    if (fConnectedToDB && ConnectionHandle &&
        MysqlApi().mysql_select_db(ConnectionHandle, fDBName.constData()) != 0) {
        // If the old database cannot be selected again, the object must stop reporting itself as
        // connected to it.
        fConnectedToDB = false;
    }
}

void TMysqlMoltrax::CreateSchema(const QByteArray& newdbname) {
    // The service database of a cloud host is made without setaccess, so the permission query has
    // nothing to call there and is skipped.
    if (Amazon()) {
        CreateTables(newdbname);
        return;
    }
    if (const QString refusal = GrantNameRefusal(newdbname); !refusal.isEmpty()) {
        MessageDlg(refusal, TMsgDlgType::mtError, mbOK);
        return;
    }
    if (!AllowedByServiceDatabase(newdbname)) {
        MessageDlg("You can not create database " + FromAnsi(newdbname), TMsgDlgType::mtError, mbOK);
        return;
    }
    CreateTables(newdbname);
}

void TMysqlMoltrax::CreateTables(const QByteArray& newdbname) {
    SendDirect("create database if not exists " + SqlIdentifier(newdbname));
    // Creating a database does not select it, and the statements below name their tables without a
    // database.
    SelectDirect(newdbname);
    SendDirect(CreateInnoDBTable("plate", PlateTableColumns));
    SendDirect(CreateInnoDBTable("colony", ColonyTableColumns));
    SendDirect(CreateInnoDBTable("appendix", AppendixTableColumns));
    for (const char* list : MetadataLists) {
        // Only catalognumber gets extra columns, its seven taxonomy ids; the other lists are made
        // with none.
        CreateListTable(list, QByteArray(list) == "catalognumber" ? CatalogNumberColumns : QByteArray());
    }
    for (const char* list : TaxonomyLists) CreateListTable(list);
    // This must follow the list tables, because filling the taxonomy reads catalognumber. The view
    // after it also needs genus and species.
    CreateTaxonomyTable();
    MysqlQuery(OrganismView);
    MysqlQuery(CreateInnoDBTable("class", ClassTableColumns));
    MysqlQuery(CreateInnoDBTable("class_plate", ClassPlateTableColumns));
    // featureset has to exist before model, whose foreign key refers to it, and model before the
    // two link tables below.
    HashCreate("featureset");
    HashCreate("svm");
    HashCreate("model", ModelTableColumns);
    MysqlQuery(CreateInnoDBTable("colony_class", ColonyClassTableColumns));
    MysqlQuery(CreateInnoDBTable("model_class", ModelClassTableColumns));
}

bool TMysqlMoltrax::AllowedByServiceDatabase(const QByteArray& newdbname) {
    // This moves the connection to the service database so that setaccess is found unqualified.
    // CreateTables then selects the new database, and CreateDB finally restores the old one.
    MysqlQuery("use moltrax_info");
    const TMysqlResult rows = Select("select setaccess('%'," + SqlLiteral(*this, newdbname) + "," +
                                     SqlLiteral(*this, fUser) + ")");
    // An empty result counts as a refusal, just like a returned 0.
    if (rows.empty() || rows[0][0] == "0") return false;
    // setaccess inserts into mysql.db directly, and the server does not apply such a row until the
    // privileges are reloaded.
    MysqlQuery("flush privileges");
    return true;
}

bool TMysqlMoltrax::AfterConnectDB(const QByteArray& DBName) {
    const QString name = '"' + FromAnsi(DBName) + '"';
    if (!TableExists(QStringLiteral("plate"))) {
        ShowWarning(name + " is an alien one");
        return false;
    }
    // A missing csr column marks the old format. It brings a warning but does not refuse the
    // database.
    if (!FieldExists(QStringLiteral("plate"), QStringLiteral("csr"))) {
        ShowWarning("The database: " + name + " has an old format! Update it!");
    }
    CreateTaxonomyTable();
    // A read-only login cannot add the table; it reads the database without it.
    if (!TableExists(QStringLiteral("appendix"))) {
        try {
            SendDirect(CreateInnoDBTable("appendix", AppendixTableColumns));
        } catch (const Exception& e) {
            LogIfStarted(name + " stays without its appendix table: " + e.Message());
        }
    }
    return true;
}

void TMysqlMoltrax::CreateTaxonomyTable() {
    // An existing table is not filled again, so links are derived from catalognumber only when the
    // table is first made.
    if (TableExists(QStringLiteral("taxonomy"))) return;
    MysqlQuery(TaxonomyTable);
    const TMysqlResult rows =
        Select("SELECT genusid,speciesid,subspeciesid,serotypeid,pathotypeid,resistanceid,pathogenicityid "
               "FROM catalognumber");
    for (const TMysqlRow& row : rows) {
        // Each pair of adjacent columns becomes one link, with j as the rank of the slave. A row
        // starting with genus 3, species 8, subspecies 5 gives (1,3,8) and (2,8,5).
        for (int j = 1; j <= 6; ++j) AddTaxonomyLink(QByteArray::number(j), row[j - 1], row[j]);
    }
}

bool TMysqlMoltrax::AddTaxonomyLink(const QByteArray& rank, const QByteArray& master, const QByteArray& slave) {
    const std::optional<int64_t> r = ParseSqlId(rank), m = ParseSqlId(master), s = ParseSqlId(slave);
    if (!r || !m || !s) {
        ShowWarning("Taxonomy pair not recorded: rank " + FromAnsi(rank) + ", master '" + FromAnsi(master) +
                    "', slave '" + FromAnsi(slave) + "'");
        return false;
    }
    // INSERT IGNORE makes a repeated link harmless: the primary key rejects the duplicate without
    // an error.
    return MysqlQuery("INSERT IGNORE INTO taxonomy (`rank`,master,slave) VALUES (" + SqlInteger(*r) + "," +
                      SqlInteger(*m) + "," + SqlInteger(*s) + ")");
}

void TMysqlMoltrax::GetTaxonomyList(TListItems& List, int rank, int Master) {
    List.clear();
    // Rank 0, the genus list, has no list before it and so no master to filter by. The check also
    // keeps the array index within 1 to 6.
    if (rank < 1 || rank >= static_cast<int>(TaxonomyLists.size())) return;
    const QByteArray list = TaxonomyLists[static_cast<size_t>(rank)];
    const QByteArray r = SqlInteger(rank);
    const QByteArray allowed = "SELECT B.name,B.id FROM taxonomy A INNER JOIN " + list +
                               " B ON A.slave=B.id WHERE A.`rank`=" + r + " AND A.master=" + SqlInteger(Master);
    // The left join keeps links whose slave id has no row in the list, and the NULL test selects
    // just those. Master is not part of this condition, so such links appear whichever master was
    // asked for.
    const QByteArray missing = "SELECT B.name,B.id FROM taxonomy A LEFT JOIN " + list +
                               " B ON A.slave=B.id WHERE (A.`rank`=" + r +
                               " OR A.`rank` is NULL) AND B.id is NULL";
    for (const QByteArray& query : {allowed, missing}) {
        // For a missing row the id is NULL, which toInt turns into 0.
        for (const TMysqlRow& row : Select(query)) List.push_back({FromAnsi(row[0]), row[1].toInt()});
    }
}

// The caller must hold an open connection, since the handle is passed on unchecked; CreateDB tests
// it first.
void TMysqlMoltrax::SendDirect(const QByteArray& statement) {
    if (MysqlApi().mysql_real_query(ConnectionHandle, statement.constData(),
                                    static_cast<unsigned long>(statement.size())) != 0) {
        RaiseClientError();
    }
}

void TMysqlMoltrax::SelectDirect(const QByteArray& database) {
    if (MysqlApi().mysql_select_db(ConnectionHandle, database.constData()) != 0) RaiseClientError();
}

// Number and text are read before any other client call can replace them. They stay in LastError
// and LastErrorStr after the throw, and control does not return to the caller.
void TMysqlMoltrax::RaiseClientError() {
    const TMysqlApi& api = MysqlApi();
    LastError = static_cast<int>(api.mysql_errno(ConnectionHandle));
    LastErrorStr = FromAnsi(api.mysql_error(ConnectionHandle));
    throw Exception(LastErrorStr);
}

}  // namespace zentrel
