#pragma once
// The "Quick View" window: a small resizable tool window that stays on top
// and holds one chart of lines or dots (a vector against its index, or X-Y
// pairs). The clustering routines show their decision curves in one through
// the curve display that StartQuickview registers.
//
// Quick View windows made by QuickviewFor belong to one owner widget: a
// hidden widget made by StartQuickview, until the application's main window
// takes that role with SetQuickviewOwner. StopQuickview frees the owner's
// windows and the module's own window of ShowVector. Main thread only.

#include "core/graphics/ColorTypes.h"
#include "platform/numerics/MatrixTypes.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstdint>

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QValueAxis;
class QXYSeries;
QT_END_NAMESPACE

namespace zentrel {

class TQuickview : public QDialog {
public:
    // A window owned by owner (may be nullptr), with an empty chart.
    explicit TQuickview(QWidget* owner);

    // Removes every series of the chart, the last first.
    void Clear();
    // Caption "Event #  " + eventnum; a line of (i, data[i]) in acolor.
    void Showme(const TDoubleVector& data, TColor acolor, int32_t eventnum);
    // Caption "Event #  " + eventnum; a line of (X[i], Y[i]) in acolor.
    void Showme(const TDoubleVector& X, const TDoubleVector& Y, TColor acolor, int32_t eventnum);
    // Caption aCaption; a line of (X[i], Y[i]) in acolor.
    void Showme(const TDoubleVector& X, const TDoubleVector& Y, const QString& aCaption, TColor acolor);
    // A red line of (i, data[i]); the caption stays.
    void Showme(const TIntVector& data);
    // Small black dots at (X[i], Y[i]); size is not used.
    void ShowScatter(const TDoubleVector& X, const TDoubleVector& Y, int32_t size);

    // The module's own window, cleared, with a in red and b in blue; modal
    // when Modal is set.
    static void ShowVector(const TDoubleVector& a, const TDoubleVector& b, bool Modal);
    // The module's own window, cleared, with a in black.
    static void ShowVector(const TDoubleVector& a);
    // The module's own window, nullptr before its first use.
    static TQuickview* OwnWindow();

    QChart* Chart() const { return FChart; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void FormCreate();
    void FormHide();
    // Adds a line of the pairs over the shorter of the two lengths.
    void AddLine(const TDoubleVector& X, const TDoubleVector& Y, TColor acolor);
    void AddSeries(QXYSeries* series);
    void FitAxes();

    QChartView* ChartView = nullptr;
    QChart* FChart = nullptr;
    QValueAxis* AxisX = nullptr;
    QValueAxis* AxisY = nullptr;
};

// Makes the owner of the Quick View windows and registers the windows as
// the clustering's curve display.
void StartQuickview();
// Frees the owner with its windows and the module's own window.
void StopQuickview();
// The current owner; nullptr before StartQuickview.
QWidget* QuickviewOwner();
// Hands the role of owner to the application's main window.
void SetQuickviewOwner(QWidget* owner);

// view, cleared, when it still exists and belongs to the owner; otherwise
// a new window of the owner.
TQuickview* QuickviewFor(const QPointer<TQuickview>& view);
// QuickviewFor(view) showing data in black under caption, shown not modally.
TQuickview* ShowQuickview(const TDoubleVector& data, const QString& caption,
                          const QPointer<TQuickview>& view = nullptr);
TQuickview* ShowQuickviewInt(const TIntVector& data, const QString& caption,
                             const QPointer<TQuickview>& view = nullptr);

}  // namespace zentrel
