// The Search Engine window and its workers against the test server: pages,
// grants, logins that fail, a second search, abort, and the double click.
// Workers are waited for by joining them, never by sleeping.

#include <gtest/gtest.h>

#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QLabel>

#include "../schema/SchemaTestSupport.h"
#include "../servers/ServersTestSupport.h"
#include "analysis/plates/Plate.h"
#include "database/connection/BlobImages.h"
#include "database/connection/SafeSql.h"
#include "database/servers/Servers.h"
#include "database/windows/SearchEngine.h"
#include "database/windows/Triprogress.h"

namespace zentrel::test {
namespace {

// The seed shifts all grey values, modulo 256: at x 10, y 2 and seed 1 the value is 100 + 6 + 29 =
// 135.
QImage ColonyImage(int seed) {
    QImage image(64, 64, QImage::Format_Grayscale8);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.scanLine(y)[x] = static_cast<uchar>((x * x + y * 3 + seed * 29) % 256);
    return image;
}

TSingleVector FingerprintOf(const QImage& image) {
    TSampleBitmap bitmap;
    bitmap.Assign(image);
    return bitmap.IntensityDistributionNorm1();
}

// Runs the search window on the test's application database. Logins put into List say where to
// search, queries put into Form say what for, and RunToEnd makes one whole search.
class SearchEngineTest : public TSchemaTest {
protected:
    void SetUp() override {
        TSchemaTest::SetUp();
        CreateApplicationDatabase();
        CreateTriprogress();
        List = std::make_unique<TServers>();
        SetNickResolver(List.get());
        // The window keeps working with the list, so it is made after it and freed before it.
        Form = std::make_unique<TSearchForm>(*List);
    }
    void TearDown() override {
        Form.reset();
        // The resolver points into List, so it is set back before the list is freed.
        SetNickResolver(&Nicks);
        List.reset();
        FreeTriprogress();
        // These users are unknown to the base fixture, and Admin is still needed to drop them, so
        // this comes before the base TearDown.
        for (const QByteArray& user : Users) Admin->MysqlQuery("DROP USER IF EXISTS " + SqlLiteral(*Admin, user) + "@'%'");
        TSchemaTest::TearDown();
    }

    QString Nick(const QByteArray& database, const QString& user = QStringLiteral("root"), int port = 0) const {
        return TServers::MakeNick(Server.Host, QString::number(port ? port : Server.Port), user,
                                  QString::fromLatin1(database));
    }
    void AddLogin(const QByteArray& database, const QString& user = QStringLiteral("root"),
                  const QString& password = QString(), int port = 0) {
        // Port 0 stands for the test server's port and an empty password for its password; Nick()
        // fills in the port the same way, so both describe one login.
        List->Add(Server.Host, QString::number(port ? port : Server.Port), user,
                  password.isEmpty() ? Server.Password : password, QString(), QString::fromLatin1(database));
    }
    QByteArray Table(const QByteArray& database, const QByteArray& table) const {
        return SqlIdentifier(database) + "." + SqlIdentifier(table);
    }
    // A plate row and n colonies; with a fingerprint each stored in appendix.
    void FillColonies(const QByteArray& database, int n, const TSingleVector* fingerprint) {
        Exec("INSERT INTO " + Table(database, "plate") + " (name) VALUES ('raw')");
        // seq_1_to_N is a virtual table of MariaDB's Sequence engine with the rows 1 to N, so one
        // statement makes all colonies. max(id) is the plate inserted just before.
        Exec("INSERT INTO " + Table(database, "colony") + " (name, number, plateid) SELECT seq, seq, " +
             "(SELECT max(id) FROM " + Table(database, "plate") + ") FROM " + Table(database, "seq_1_to_" + SqlInteger(n)));
        if (!fingerprint) return;
        const QByteArray blob = FingerprintToBlob(*fingerprint);
        // Selects every colony of the database and not only the new ones, so a second filling with
        // a fingerprint would cover the earlier colonies again.
        Exec("INSERT INTO " + Table(database, "appendix") + " (colonyid, algorithm, features) SELECT id, 1, '" +
             Admin->MakeBlob(blob.constData(), static_cast<int>(blob.size())) + "' FROM " +
             Table(database, "colony"));
    }
    // n colonies with PNG images and no stored fingerprint.
    void FillImagedColonies(int n) {
        FillColonies(DatabaseName, n, nullptr);
        const QByteArray png = ImageBytes(ColonyImage(1), "PNG");
        // All colonies get the same picture, and with no appendix row a search has to compute
        // their fingerprints itself.
        Exec("UPDATE " + Table(DatabaseName, "colony") + " SET imageformat='PNG', image='" +
             Admin->MakeBlob(png.constData(), static_cast<int>(png.size())) + "'");
    }
    TSearchData& AddQuery(const TSingleVector& fingerprint) {
        auto query = TSearchData::CreateTest();
        query->OwnData.Fingerprint = fingerprint;
        // Taken before the move: the form then owns the query, and the reference stays good as
        // long as the form keeps it.
        TSearchData& added = *query;
        Form->AddQuery(std::move(query));
        return added;
    }
    void RunToEnd() {
        Form->SearchClick();
        // Joining first means that CollectTick finds every worker finished, so one call is enough.
        // The threads stay in tl, where tests read their status afterwards.
        for (const auto& thread : Form->tl) thread->WaitFor();
        Form->CollectTick();
    }
    void CreateUser(const QByteArray& user, const QByteArray& grants) {
        // The password is fixed to 'pw', which AddLogin has to be given for these users.
        Users.push_back(user);
        const QByteArray account = SqlLiteral(*Admin, user) + "@'%'";
        Admin->MysqlQuery("DROP USER IF EXISTS " + account);
        Exec("CREATE USER " + account + " IDENTIFIED BY 'pw'");
        Exec("GRANT " + grants + " ON " + SqlIdentifier(DatabaseName) + ".* TO " + account);
    }
    int Count(const QByteArray& query) { return Admin->Select(query).at(0).at(0).toInt(); }

    TTestProfile Profile;
    std::unique_ptr<TServers> List;
    std::unique_ptr<TSearchForm> Form;
    std::vector<QByteArray> Users;
};

TEST_F(SearchEngineTest, ReadsColoniesInPagesOfAThousandOrderedById) {
    // A database without colonies still costs one page, which comes back empty.
    const QByteArray empty = ExtraDatabase("_empty");
    {
        TServiceDatabaseLock lock(*Admin);
        Moltrax->CreateDB(empty);
    }
    const TSingleVector stored{0.5f, 0.25f, 0.25f};
    FillColonies(DatabaseName, 2500, &stored);
    // The general log is the server's: a login of this test's own tells its
    // statements from those of searches that other suites run meanwhile.
    CreateUser("zt_search_pages", "ALL PRIVILEGES");
    Exec("GRANT ALL PRIVILEGES ON " + SqlIdentifier(empty) + ".* TO 'zt_search_pages'@'%'");
    AddLogin(DatabaseName, QStringLiteral("zt_search_pages"), QStringLiteral("pw"));
    AddLogin(empty, QStringLiteral("zt_search_pages"), QStringLiteral("pw"));
    TSearchData& query = AddQuery({0.25f, 0.5f, 0.25f});
    Exec("SET GLOBAL log_output='TABLE'");
    // Emptied before logging is switched on, so only this search is recorded; logging goes off
    // right afterwards because it slows and fills the whole server.
    Exec("TRUNCATE mysql.general_log");
    Exec("SET GLOBAL general_log=1");
    RunToEnd();
    Exec("SET GLOBAL general_log=0");
    // user_host begins with the user name followed by "[", so the pattern matches exactly this
    // login, with its underscores escaped.
    QStringList pages = Rows("SELECT argument FROM mysql.general_log WHERE user_host LIKE 'zt\\_search\\_pages[%' "
                             "AND argument LIKE 'SELECT colony.id, colony.plateid%' ORDER BY event_time");
    for (QString& page : pages) {
        EXPECT_TRUE(page.contains("ORDER BY colony.id LIMIT 1000")) << page.toStdString();
        // Keeps the last two words, such as "OFFSET 1000".
        page = page.section(u' ', -2);
    }
    pages.sort();
    // 2500 colonies take pages of 1000, 1000 and 500 rows, and the short page ends the reading.
    // The second "OFFSET 0" is the empty database. Sorting frees the check from the order in which
    // the two are read.
    EXPECT_EQ(pages, (QStringList{"OFFSET 0", "OFFSET 0", "OFFSET 1000", "OFFSET 2000"}));
    EXPECT_EQ(Form->Nowrunning->text(), "Done");
    ASSERT_EQ(query.Tail.size(), size_t(NearestCount));
    EXPECT_EQ(query.Tail[0]->DbName, Nick(DatabaseName, QStringLiteral("zt_search_pages")));
    // The first index is the query and the second its match, so this is the tenth match of the
    // only query.
    EXPECT_NE(Form->GridMap[0][9], nullptr);
}

TEST_F(SearchEngineTest, GrantsDecideWhetherMissingFingerprintsAreComputedAndStored) {
    struct TCase {
        QByteArray user, grants;
        bool writes;
    } cases[] = {{"zt_search_ro", "SELECT", false},
                 {"zt_search_upd", "SELECT, INSERT, UPDATE", true},
                 {"zt_search_all", "ALL PRIVILEGES", true}};
    FillImagedColonies(30);
    // The stored pictures have seed 1. The query needs another seed, since a match at distance 0
    // is never listed.
    TSearchData& query = AddQuery(FingerprintOf(ColonyImage(5)));
    for (const TCase& c : cases) {
        // Removes what the case before has stored, so each user starts without fingerprints.
        Exec("DELETE FROM " + Table(DatabaseName, "appendix"));
        CreateUser(c.user, c.grants);
        // Leaves the new login as the only one, so tl.at(0) is its worker.
        List->ClearHosts();
        AddLogin(DatabaseName, QString::fromLatin1(c.user), QStringLiteral("pw"));
        RunToEnd();
        // A user who may not store the fingerprints gets none computed either: no row counts as
        // done and the query stays without matches.
        const int expected = c.writes ? 30 : 0;
        EXPECT_EQ(Form->tl.at(0)->Status().RowsDone, expected) << c.user.constData();
        EXPECT_EQ(Count("SELECT count(*) FROM " + Table(DatabaseName, "appendix") + " WHERE algorithm=1"), expected)
            << c.user.constData();
        EXPECT_EQ(query.Tail.size(), c.writes ? size_t(NearestCount) : 0u) << c.user.constData();
    }
    // The stored fingerprints are read by the next search, even without UPDATE.
    List->ClearHosts();
    // The user from the first case still exists, and appendix now holds the 30 rows stored by the
    // last one.
    AddLogin(DatabaseName, QStringLiteral("zt_search_ro"), QStringLiteral("pw"));
    RunToEnd();
    EXPECT_EQ(Form->tl.at(0)->Status().RowsDone, 30);
    EXPECT_EQ(query.Tail.size(), size_t(NearestCount));
}

TEST_F(SearchEngineTest, FailingFirstLoginEndsItsHostWhileTheOtherHostFinishes) {
    const TSingleVector stored{0.5f, 0.5f};
    FillColonies(DatabaseName, 12, &stored);
    // The same login on port 1, where no server is expected to answer. The other port makes it a
    // separate host with a worker of its own.
    AddLogin(DatabaseName, QStringLiteral("root"), QString(), 1);
    AddLogin(DatabaseName);
    TSearchData& query = AddQuery({0.25f, 0.75f});
    RunToEnd();
    QStringList nicks;
    for (const auto& thread : Form->tl) nicks << thread->Status().CurrentNick;
    EXPECT_TRUE(nicks.contains(Nick(DatabaseName, QStringLiteral("root"), 1) + " Not Connected")) << nicks.join(',').toStdString();
    EXPECT_EQ(Form->Nowrunning->text(), "Done");
    // 12 colonies are enough to fill the list, so the failed host has cost the other one nothing.
    EXPECT_EQ(query.Tail.size(), size_t(NearestCount));
}

TEST_F(SearchEngineTest, QueriesWithoutOrOfAnotherFingerprintLengthGetNoMatch) {
    const TSingleVector stored{0.5f, 0.5f};
    FillColonies(DatabaseName, 5, &stored);
    AddLogin(DatabaseName);
    TSearchData& without = AddQuery({});
    // Three values against the stored two. Neither query may disturb the search, which still ends
    // with "Done".
    TSearchData& longer = AddQuery({0.2f, 0.3f, 0.5f});
    RunToEnd();
    EXPECT_TRUE(without.Tail.empty());
    EXPECT_TRUE(longer.Tail.empty());
    EXPECT_EQ(Form->Nowrunning->text(), "Done");
}

TEST_F(SearchEngineTest, SecondSearchWhileRunningAndAbortMidSearch) {
    const TSingleVector stored{0.5f, 0.5f};
    FillColonies(DatabaseName, 20, &stored);
    AddLogin(DatabaseName);
    AddQuery({0.25f, 0.75f});
    RunToEnd();
    ASSERT_NE(Form->GridMap[0][0], nullptr);
    // The colony table locked: the new search's worker waits in its count.
    Exec("LOCK TABLES " + Table(DatabaseName, "colony") + " WRITE");
    Form->SearchClick();
    EXPECT_EQ(Form->GridMap[0][0], nullptr) << "a new search empties the grid";
    EXPECT_EQ(Form->Stash.Count(), 0);
    Form->SearchClick();
    EXPECT_EQ(Boxes, QStringList{"Working on it"});
    // Asked to stop while still blocked: the other order would let a worker finish its search and
    // bring matches before the abort.
    for (const auto& thread : Form->tl) thread->Terminate();
    Exec("UNLOCK TABLES");
    Form->AbortClick();
    EXPECT_TRUE(Form->tl.empty());
    EXPECT_EQ(Form->Counter, 0);
    // Collecting after an abort must cope with having no threads and must not put old matches back
    // into the grid.
    Form->CollectTick();
    EXPECT_EQ(Form->Nowrunning->text(), "Done");
    EXPECT_EQ(Form->GridMap[0][0], nullptr);
}

TEST_F(SearchEngineTest, ClosingTheWindowMidSearchEndsEveryThread) {
    FillImagedColonies(5);
    AddLogin(DatabaseName);
    // Adds a worker whose login fails, so the window closes with one blocked and one failing
    // thread.
    AddLogin(DatabaseName, QStringLiteral("root"), QString(), 1);
    AddQuery(FingerprintOf(ColonyImage(5)));
    Exec("LOCK TABLES " + Table(DatabaseName, "colony") + " WRITE");
    Form->SearchClick();
    for (const auto& thread : Form->tl) thread->Terminate();
    // Comes before the window is freed, because a worker waiting in the server cannot end while
    // the table is locked.
    Exec("UNLOCK TABLES");
    Form.reset();
    // Getting here without a hang or crash is the result; there is no value left to compare.
    SUCCEED();
}

TEST_F(SearchEngineTest, DoubleClickGivesTheLoadedPlateWithImagesAndTheColonyId) {
    auto plate = std::make_unique<TPlate>();
    plate->PlateName = QStringLiteral("P-search");
    for (int i = 0; i < 3; ++i) {
        TSample& sample = plate->Add(std::make_unique<TSample>());
        sample.SetImage(TSampleBitmap::CreateBMP(ColonyImage(i)));
        sample.sName = QString::number(i);
        // Set before saving, so the plate is stored together with its fingerprints.
        sample.Fingerprint = FingerprintOf(ColonyImage(i));
    }
    const int plateId = Moltrax->SavePlate(*plate, true);
    ASSERT_GT(plateId, 0);
    AddLogin(DatabaseName);
    // Seed 7 is none of the saved 0 to 2, so no saved colony lies at distance 0 and drops out.
    AddQuery(FingerprintOf(ColonyImage(7)));
    std::unique_ptr<TPlate> received;
    int colony = -1;
    Form->OnLoadPlate = [&](std::unique_ptr<TPlate> p, int colonyid) {
        // The callback takes the plate over; without the move it would be freed when the callback
        // returns.
        received = std::move(p);
        colony = colonyid;
    };
    RunToEnd();
    ASSERT_NE(Form->GridMap[0][0], nullptr);
    // Column 1 of the grid shows match 0, which is why the id is compared with GridMap[0][0].
    Form->LoadMatch(0, 1);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->PlateName, "P-search");
    ASSERT_EQ(received->Count(), 3);
    EXPECT_TRUE(received->Items(0)->Image());
    EXPECT_EQ(colony, Form->GridMap[0][0]->ColonyID);
    // Drawing loads the match's thumbnail and names once.
    QImage canvas(TSearchForm::CellWidth, TSearchForm::CellHeight, QImage::Format_RGB32);
    QPainter painter(&canvas);
    Form->DrawCell(painter, canvas.rect(), 0, 1);
    ASSERT_TRUE(Form->GridMap[0][0]->Thumb);
    EXPECT_EQ(Form->GridMap[0][0]->PlateName, "P-search");
}

}  // namespace
}  // namespace zentrel::test
