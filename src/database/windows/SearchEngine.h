#pragma once
// TSearchForm: the "Search Engine" window. For every query colony it shows
// the ten colonies with the nearest fingerprint found in any database of any
// configured server: the query in column 0, the matches in columns 1 to 10,
// each with thumbnail, plate and colony name and distance. One worker per
// host searches (TSearch); the window collects their results once a second
// (CollectTick, the timer's tick, so tests drive it without the clock) and
// loads thumbnails and names once per drawn colony. A double click on a
// match hands its plate, loaded with images, to OnLoadPlate.
//
// Threads: main thread; the workers only add to the queries' Tail.
// One instance lives for the run: CreateSearchForm / FreeSearchForm.

#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "database/search/SearchData.h"
#include "database/search/SearchThread.h"

class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

namespace zentrel {

class TMysqlMoltrax;
class TPlate;
class TSample;
class TServers;

// Receives a plate chosen by double click (the receiver owns it) and the colony id.
using TOnLoadPlate = std::function<void(std::unique_ptr<TPlate> Plate, int colonyid)>;

class TSearchForm : public QWidget {
public:
    static constexpr int CellWidth = 128;
    static constexpr int CellHeight = 170;
    static constexpr int TimerInterval = 1000;

    explicit TSearchForm(TServers& servers, QWidget* parent = nullptr);
    ~TSearchForm() override;

    void Execute(const QString& PlateName, const std::vector<TSample*>& Samples);
    void AddQuery(std::unique_ptr<TSearchData> Query);
    void SearchClick();
    void AbortClick();
    void CollectTick();
    // The double click on the cell of column c (1 to 10), row r.
    void LoadMatch(int r, int c);
    // Draws one cell of Found.
    void DrawCell(class QPainter& painter, const QRect& rect, int row, int column);

    std::atomic<int> Counter{0};
    std::unique_ptr<TMysqlMoltrax> GridSql;
    std::vector<std::vector<TSearchItem*>> GridMap;
    std::vector<std::vector<float>> GridDist;
    TSearchItemStash Stash;
    std::vector<std::unique_ptr<TSearchData>> Data;
    std::vector<std::unique_ptr<TSearch>> tl;
    TOnLoadPlate OnLoadPlate;

    QTableWidget* Found;
    QLabel* Nowrunning;
    QPushButton* Abort;
    QPushButton* Search;
    QTimer* Timer;

private:
    void SizeGrid();
    void LoadItemDetails(TSearchItem& item);
    std::vector<TSearchLogin> HostLogins(int host) const;

    TServers& FServers;
};

void CreateSearchForm();
void FreeSearchForm();
// The program-wide window; raises EAssertionFailed outside Create ... Free.
TSearchForm& SearchForm();

}  // namespace zentrel
