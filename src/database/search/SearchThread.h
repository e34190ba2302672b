#pragma once
// TSearch: the worker of the colony similarity search for one host. It runs
// at idle priority on a connection of its own (errors ignored, not logged),
// goes through the host's logins and databases in order, reads the colonies
// in pages of 1000 ordered by id with their stored fingerprints, computes
// and stores the missing fingerprints when the account may write, and offers
// every fingerprinted colony to each query.
//
// The logins are resolved on the main thread before the thread starts, so
// the worker never touches the server list. The parent's Counter is
// incremented at creation and decremented when the work ends, also after a
// stop request.

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "database/connection/NickResolver.h"
#include "database/search/SearchData.h"

namespace zentrel {

class TMysqlCustom;

// One database of the host: its full nick and how to reach it.
struct TSearchLogin {
    QString Nick;
    TConnectionParameters Parameters;
};

// What a worker shows on the status line.
struct TSearchStatus {
    QString CurrentNick;
    int Rows = 0;
    int RowsDone = 0;
};

class TSearch {
public:
    static constexpr int PageSize = 1000;

    TSearch(int ThreadNum, std::vector<TSearchLogin> Logins, const std::vector<std::unique_ptr<TSearchData>>& Data,
            std::atomic<int>& Counter);
    ~TSearch();  // asks to stop and waits
    TSearch(const TSearch&) = delete;
    TSearch& operator=(const TSearch&) = delete;

    void Start();
    void Terminate() { FTerminated = true; }
    void WaitFor();
    TSearchStatus Status() const;

    const int ThreadNum;

private:
    void Execute();
    void SearchDatabase(TMysqlCustom& sql, const QString& nick);
    bool MayWrite(TMysqlCustom& sql);
    void ReadPage(TMysqlCustom& sql, const QString& nick, int page, bool mayWrite);
    // The fingerprint of the colony's image, stored in appendix; empty
    // when there is no image or it does not decode.
    TSingleVector ComputeFingerprint(TMysqlCustom& sql, int32_t colonyId);
    void SetStatus(const QString& nick, int rows);
    void CountRow();

    std::vector<TSearchLogin> FLogins;
    const std::vector<std::unique_ptr<TSearchData>>& FData;
    std::atomic<int>& FCounter;
    std::atomic<bool> FTerminated{false};
    mutable std::mutex FStatusLock;
    TSearchStatus FStatus;
    std::thread FThread;
};

}  // namespace zentrel
