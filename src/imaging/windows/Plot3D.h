#pragma once
// The 3-D plot ("3D"): variables added by name, three lists choosing X, Y
// and Z, and a chart of triangulated surfaces of the chosen variables. The
// lists keep the operator's last choice when the same variables come again.
// A double click on the chart opens the editor of its surfaces. Main thread
// only.

#include <QWidget>
#include <vector>

class QComboBox;
class QPushButton;

namespace zentrel {

class TSeriesLookEditor;
class TSurfaceView;
struct TSurface;

class TPlot3D : public QWidget {
public:
    explicit TPlot3D(QWidget* parent = nullptr);

    // Appends the name to all three lists and a copy of the values to Vars; a
    // list whose last chosen index has just become available selects it.
    void AddVar(const QString& varname, const std::vector<double>& Vari);
    // Empties Vars and the lists; the last chosen indexes stay.
    void Clear();
    int Count() const { return int(Vars.size()); }

    // "Add": a new surface of the chosen variables, as many points as the
    // shortest holds; nothing while a list has no selection.
    void AddBtnClick();
    // "Plot": every surface removed, then "Add".
    void PlotBtnClick();
    TSeriesLookEditor* OpenEditor();

    QComboBox* XVar;
    QComboBox* YVar;
    QComboBox* ZVar;
    QPushButton* PlotBtn;
    QPushButton* AddBtn;
    TSurfaceView* Chart;

    std::vector<std::vector<double>> Vars;
    TSurface* Ser = nullptr;
    int lastx = 0, lasty = 0, lastz = 0;
};

// The program-wide window, made after the hidden main window and freed after
// the message loop; Plot3D() raises EAssertionFailed outside that time.
void CreatePlot3D();
void FreePlot3D();
TPlot3D& Plot3D();

}  // namespace zentrel
