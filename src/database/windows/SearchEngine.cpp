/*
 * Shows a grid of query colonies and their nearest matches while one search thread per server host
 * fills in results. SearchClick ends old threads, clears earlier results and starts new ones. The
 * threads share Data and Counter with the form, and a timer calls CollectTick, which copies each
 * query's Tail into GridMap and GridDist under that query's lock. Painting reads only these grids
 * and the queries' own data, and fetches a match's thumbnail from its database when the cell is
 * first drawn.
 */
#include "database/windows/SearchEngine.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "analysis/plates/Plate.h"
#include "database/connection/SafeSql.h"
#include "database/schema/MysqlMoltrax.h"
#include "database/servers/Servers.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

std::unique_ptr<TSearchForm> TheSearchForm;

// Hands the painting of each cell to the form, because the table's own items hold no content.
class TFoundDelegate : public QStyledItemDelegate {
public:
    explicit TFoundDelegate(TSearchForm& form) : QStyledItemDelegate(&form), FForm(form) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        FForm.DrawCell(*painter, option.rect, index.row(), index.column());
    }

private:
    TSearchForm& FForm;
};

// Writes two text lines with baselines 12 and 24 pixels below top, the height of the picture above
// them. DrawCell puts the distance at 36.
void DrawNames(QPainter& painter, const QRect& rect, const TSearchItem& item, int top) {
    painter.drawText(rect.left(), rect.top() + top + 12, item.PlateName);
    painter.drawText(rect.left(), rect.top() + top + 24, item.ColonyName);
}

}  // namespace

TSearchForm::TSearchForm(TServers& servers, QWidget* parent)
    : QWidget(parent), GridSql(std::make_unique<TMysqlMoltrax>()), FServers(servers) {
    setWindowTitle(QStringLiteral("Search Engine"));
    // Column 0 shows the query itself, and the columns after it its matches, so grid column c
    // belongs to index c - 1 in GridMap and GridDist.
    Found = new QTableWidget(1, NearestCount + 1, this);
    Found->horizontalHeader()->hide();
    Found->verticalHeader()->hide();
    Found->horizontalHeader()->setDefaultSectionSize(CellWidth);
    Found->verticalHeader()->setDefaultSectionSize(CellHeight);
    Found->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Found->setItemDelegate(new TFoundDelegate(*this));
    connect(Found, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) { LoadMatch(r, c); });
    Nowrunning = new QLabel(QStringLiteral("Sopped"), this);
    Abort = new QPushButton(QStringLiteral("Abort"), this);
    Search = new QPushButton(QStringLiteral("Search"), this);
    connect(Abort, &QPushButton::clicked, this, [this] { AbortClick(); });
    connect(Search, &QPushButton::clicked, this, [this] { SearchClick(); });
    Timer = new QTimer(this);
    Timer->setInterval(TimerInterval);
    connect(Timer, &QTimer::timeout, this, [this] { CollectTick(); });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Nowrunning, 1);
    bottom->addWidget(Abort);
    bottom->addWidget(Search);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Found, 1);
    layout->addLayout(bottom);
    resize(CellWidth * (NearestCount + 1) + 40, CellHeight * 3 + 60);
}

TSearchForm::~TSearchForm() {
    // The threads hold references to Data and Counter, so they must have ended before the members
    // are destroyed.
    AbortClick();
    Timer->stop();
}

void TSearchForm::Execute(const QString& PlateName, const std::vector<TSample*>& Samples) {
    Counter = 0;
    // Queries are appended, so those from earlier calls stay in the grid.
    for (TSample* sample : Samples) Data.push_back(std::make_unique<TSearchData>(PlateName, *sample));
    SizeGrid();
    show();
}

void TSearchForm::AddQuery(std::unique_ptr<TSearchData> Query) {
    Data.push_back(std::move(Query));
    SizeGrid();
}

void TSearchForm::SizeGrid() {
    // One row remains even without queries, so a row index can be valid for GridMap and yet too
    // large for Data; DrawCell checks both. Existing rows keep their content, and new ones start
    // with null items.
    const int rows = std::max<int>(1, static_cast<int>(Data.size()));
    Found->setColumnCount(NearestCount + 1);
    Found->setRowCount(rows);
    GridMap.resize(static_cast<size_t>(rows), std::vector<TSearchItem*>(NearestCount, nullptr));
    GridDist.resize(static_cast<size_t>(rows), std::vector<float>(NearestCount, 0.0f));
}

std::vector<TSearchLogin> TSearchForm::HostLogins(int host) const {
    std::vector<TSearchLogin> logins;
    for (const QString& nick : FServers.GetHostNickList(host)) {
        TSearchLogin login{nick, {}};
        // Nicks whose parameters cannot be found are left out, so a host may end up with no logins
        // at all.
        if (FServers.GetParameters(nick, login.Parameters)) logins.push_back(std::move(login));
    }
    return logins;
}

void TSearchForm::SearchClick() {
    if (Counter > 0) {
        ShowMessage(QStringLiteral("Working on it"));
        return;
    }
    Timer->start();
    AbortClick();
    // GridMap points at items held by Stash, so the pointers are cleared before the stash is
    // emptied.
    for (auto& row : GridMap) std::fill(row.begin(), row.end(), nullptr);
    Stash.Clear();
    for (const auto& query : Data) query->ClearTail();
    Found->viewport()->update();
    Counter = 0;
    for (int i = 0; i < FServers.Count(); ++i) tl.push_back(std::make_unique<TSearch>(i, HostLogins(i), Data, Counter));
    // Starting is a separate pass, so every thread object exists before the first one runs.
    for (const auto& thread : tl) thread->Start();
}

void TSearchForm::AbortClick() {
    // All threads are told to stop before any is waited for, so they wind down together and not
    // one after another. The objects are freed only once all waits are over.
    for (const auto& thread : tl) thread->Terminate();
    for (const auto& thread : tl) thread->WaitFor();
    tl.clear();
}

void TSearchForm::CollectTick() {
    Stash.Unuse();
    SizeGrid();
    bool changed = false;
    for (size_t i = 0; i < Data.size(); ++i) {
        // The search threads work on the same query, so its tail is read under the lock, which is
        // released before the next query is taken.
        std::lock_guard lock(Data[i]->csection);
        const auto& tail = Data[i]->Tail;
        for (size_t j = 0; j < tail.size(); ++j) {
            TSearchItem* s = Stash.Stash(*tail[j]);
            // The distance is compared as well as the item, because its text is part of the cell.
            // The grid is repainted only if something differs.
            if (GridMap[i][j] != s || GridDist[i][j] != tail[j]->Distance) {
                GridMap[i][j] = s;
                GridDist[i][j] = tail[j]->Distance;
                changed = true;
            }
        }
    }
    Stash.Purge();
    if (changed) Found->viewport()->update();
    if (Counter == 0) {
        Timer->stop();
        Nowrunning->setText(QStringLiteral("Done"));
        return;
    }
    QString status;
    for (const auto& thread : tl) {
        const TSearchStatus s = thread->Status();
        // Threads without a current nick are left out. A thread at row 120 of 500 adds "|", its
        // nick and ":120/500".
        if (!s.CurrentNick.isEmpty())
            status += u'|' + s.CurrentNick + u':' + QString::number(s.RowsDone) + u'/' + QString::number(s.Rows);
    }
    Nowrunning->setText(status);
}

void TSearchForm::LoadItemDetails(TSearchItem& item) {
    // If the connection fails, Thumb stays null; DrawCell then leaves the cell blank and tries
    // again at the next paint.
    if (!GridSql->Connect(item.DbName)) return;
    item.Thumb = GridSql->GetColonyThumb(item.ColonyID, item.ColonyName);
    item.PlateName = GridSql->GetPlateName(item.PlateID);
}

void TSearchForm::DrawCell(QPainter& painter, const QRect& rect, int row, int column) {
    painter.fillRect(rect, palette().base());
    if (row < 0 || column < 0 || row >= static_cast<int>(GridMap.size())) return;
    if (column == 0) {
        if (row >= static_cast<int>(Data.size())) return;
        const TSearchItem& q = Data[static_cast<size_t>(row)]->OwnData;
        int top = 0;
        if (q.Thumb && q.Thumb->Size() > 0) {
            painter.drawImage(rect.topLeft(), q.Thumb->AsBitmap());
            top = q.Thumb->Height();
        }
        DrawNames(painter, rect, q, top);
        return;
    }
    TSearchItem* s = GridMap[static_cast<size_t>(row)][static_cast<size_t>(column - 1)];
    if (!s) return;
    // Details are loaded on first display only, so matches that are never scrolled into view cost
    // no query. This runs inside painting and blocks it meanwhile.
    if (!s->Thumb) LoadItemDetails(*s);
    if (!s->Thumb) return;
    painter.drawImage(rect.topLeft(), s->Thumb->AsBitmap());
    const int top = s->Thumb->Height();
    DrawNames(painter, rect, *s, top);
    // Five significant digits are shown: 0.1234567 appears as 0.12346.
    painter.drawText(rect.left(), rect.top() + top + 36,
                     QString::number(GridDist[static_cast<size_t>(row)][static_cast<size_t>(column - 1)], 'g', 5));
}

void TSearchForm::LoadMatch(int r, int c) {
    // Column 0 is the query and not a match, so a double click there does nothing, as when no
    // handler is set.
    if (!OnLoadPlate || c < 1 || r < 0 || r >= static_cast<int>(GridMap.size())) return;
    TSearchItem* s = GridMap[static_cast<size_t>(r)][static_cast<size_t>(c - 1)];
    if (!s || !GridSql->Connect(s->DbName)) return;
    auto plate = std::make_unique<TPlate>();
    if (!GridSql->LoadPlate(SqlInteger(s->PlateID), *plate, true)) return;
    // Ownership of the plate passes to the handler. If loading fails above, the unfinished plate
    // is freed and the handler is not called.
    OnLoadPlate(std::move(plate), s->ColonyID);
}

// Unlike a create-once function, this replaces an existing form; references obtained from
// SearchForm before then become invalid.
void CreateSearchForm() { TheSearchForm = std::make_unique<TSearchForm>(Servers()); }

void FreeSearchForm() { TheSearchForm.reset(); }

TSearchForm& SearchForm() {
    if (!TheSearchForm) throw EAssertionFailed(QStringLiteral("The search window is not created"));
    return *TheSearchForm;
}

}  // namespace zentrel
