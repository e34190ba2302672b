/*
 * Runs one host's search on its own thread: Execute connects for each login in turn,
 * SearchDatabase divides the colony table into pages, and ReadPage hands the fingerprints to the
 * queries' Add. The stop flag is polled between these steps, so a stop takes effect once the
 * running statement or computation returns. FStatus is shared with the reader of the status and is
 * touched under FStatusLock. Data and Counter are held by reference and must outlive the worker.
 */
#include "database/search/SearchThread.h"

#include <pthread.h>
#include <sched.h>

#include "database/connection/BlobImages.h"
#include "database/connection/MysqlCustom.h"
#include "database/connection/SafeSql.h"

namespace zentrel {

TSearch::TSearch(int ThreadNum, std::vector<TSearchLogin> Logins,
                 const std::vector<std::unique_ptr<TSearchData>>& Data, std::atomic<int>& Counter)
    : ThreadNum(ThreadNum), FLogins(std::move(Logins)), FData(Data), FCounter(Counter) {
    // Counted here rather than in the thread, so the parent sees the worker as pending before its
    // thread has run. Start has to follow, because the decrement sits in the thread body.
    ++FCounter;
}

TSearch::~TSearch() {
    // The thread uses the members, and destroying a joinable std::thread ends the program, so it
    // is joined before they go.
    Terminate();
    WaitFor();
}

void TSearch::Start() {
    FThread = std::thread([this] {
        sched_param idle{};
        // SCHED_IDLE requires priority 0, which the empty braces give. The result is not checked:
        // if the call is refused, the search runs at the inherited priority.
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
        Execute();
        --FCounter;
    });
}

void TSearch::WaitFor() {
    if (FThread.joinable()) FThread.join();
}

TSearchStatus TSearch::Status() const {
    std::lock_guard lock(FStatusLock);
    return FStatus;
}

void TSearch::SetStatus(const QString& nick, int rows) {
    std::lock_guard lock(FStatusLock);
    FStatus = {nick, rows, 0};
}

void TSearch::CountRow() {
    std::lock_guard lock(FStatusLock);
    ++FStatus.RowsDone;
}

void TSearch::Execute() {
    TMysqlCustom sql;
    sql.IgnoreErrors = true;
    for (const TSearchLogin& login : FLogins) {
        if (FTerminated) return;
        SetStatus(login.Nick, 0);
        const TConnectionParameters& p = login.Parameters;
        bool connected = false;
        // An exception that left the thread function would end the program; here it counts as a
        // failed connection.
        try {
            connected = sql.Connect(login.Nick, p.Host, p.Port, p.User, p.Password) &&
                        sql.MysqlQuery("USE " + SqlIdentifier(p.Database));
        } catch (const std::exception&) {
            connected = false;
        }
        if (!connected) {
            // The return ends the work for the whole host, so this text stays as the last status.
            SetStatus(login.Nick + QStringLiteral(" Not Connected"), 0);
            return;
        }
        SearchDatabase(sql, login.Nick);
        if (FTerminated) return;
        // The lock ends with the loop pass, before SetStatus takes the same non-recursive mutex
        // for the next login.
        std::lock_guard lock(FStatusLock);
        FStatus.CurrentNick.clear();
    }
}

bool TSearch::MayWrite(TMysqlCustom& sql) {
    for (const TMysqlRow& row : sql.Select("SHOW GRANTS"))
        for (const QByteArray& cell : row)
            if (cell.contains("UPDATE") || cell.contains("ALL PRIVILEGES")) return true;
    return false;
}

void TSearch::SearchDatabase(TMysqlCustom& sql, const QString& nick) {
    const bool mayWrite = MayWrite(sql);
    const TMysqlResult count = sql.Select("SELECT count(*) FROM colony");
    const int rows = count.empty() || count[0].empty() ? 0 : count[0][0].toInt();
    SetStatus(nick, rows);
    // Rounds up: 1000 rows give 1 page, 1001 give 2. A count of 0, also from an empty result,
    // still reads one page.
    const int pages = rows > 0 ? (rows - 1) / PageSize + 1 : 1;
    for (int page = 0; page < pages && !FTerminated; ++page) ReadPage(sql, nick, page, mayWrite);
}

void TSearch::ReadPage(TMysqlCustom& sql, const QString& nick, int page, bool mayWrite) {
    // The LEFT JOIN keeps colonies that have no appendix row. Without the fixed order, OFFSET
    // pages could repeat or miss rows, and the int64_t cast keeps the offset from overflowing int.
    const TMysqlResult result = sql.Select(
        "SELECT colony.id, colony.plateid, appendix.algorithm, appendix.features FROM colony LEFT JOIN appendix"
        " ON colony.id=appendix.colonyid ORDER BY colony.id LIMIT " +
        SqlInteger(PageSize) + " OFFSET " + SqlInteger(int64_t(page) * PageSize));
    for (const TMysqlRow& row : result) {
        if (FTerminated || row.size() < 4) return;
        TSearchItem item;
        item.DbName = nick;
        item.ColonyID = row[0].toInt();
        item.PlateID = row[1].toInt();
        const QByteArray& algorithm = row[2];
        // An empty, "NULL" or "0" algorithm means that no fingerprint is stored yet.
        if (!algorithm.isEmpty() && algorithm != "NULL" && algorithm != "0") {
            item.Fingerprint = FingerprintFromBlob(row[3]);
        } else {
            if (!mayWrite) continue;
            item.Fingerprint = ComputeFingerprint(sql, item.ColonyID);
        }
        CountRow();
        if (item.Fingerprint.empty()) continue;
        for (const auto& query : FData) {
            // Add overwrites item.Distance for each query; this does no harm because Tail receives
            // its own copy.
            query->Add(item);
            if (FTerminated) return;
        }
    }
}

TSingleVector TSearch::ComputeFingerprint(TMysqlCustom& sql, int32_t colonyId) {
    const TMysqlResult image = sql.Select("SELECT imageformat,image FROM colony WHERE id=" + SqlInteger(colonyId));
    if (image.empty() || image[0].size() < 2) return {};
    TSingleVector fingerprint;
    try {
        const std::unique_ptr<QImage> decoded = BlobToBitmap(image[0][0], image[0][1]);
        if (!decoded || decoded->isNull()) return {};
        TSampleBitmap bitmap;
        bitmap.Assign(*decoded);
        fingerprint = bitmap.IntensityDistributionNorm1();
    } catch (const std::exception&) {
        // An image that fails to decode yields an empty fingerprint, and ReadPage goes on with the
        // next row.
        return {};
    }
    if (fingerprint.empty()) return {};
    const QByteArray blob = FingerprintToBlob(fingerprint);
    // Raw float bytes can contain quotes, backslashes or zeros, so they are escaped before they go
    // into the statement.
    const QByteArray escaped = sql.MakeBlob(blob.constData(), static_cast<int>(blob.size()));
    // The update branch covers a colony whose appendix row exists without a fingerprint. Setting
    // algorithm to 1 makes the next search read the stored bytes instead of the image.
    sql.MysqlQuery("INSERT INTO appendix SET colonyid=" + SqlInteger(colonyId) + ",algorithm=1, features='" +
                   escaped + "' ON DUPLICATE KEY UPDATE algorithm=1, features='" + escaped + "'");
    return fingerprint;
}

}  // namespace zentrel
