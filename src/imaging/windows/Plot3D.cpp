/*
 * Collects named number series and turns three chosen ones into surfaces in a chart. A series has
 * the same index in Vars and in the three lists, so a list's current index picks its values
 * directly, and AddVar and Clear must keep them in step. AddBtnClick copies the values into a new
 * surface and remembers the choice; PlotBtnClick empties the chart first. A double click on the
 * chart opens a separate editor that reports changes back through callbacks.
 */
#include "imaging/windows/Plot3D.h"
#include "platform/LongLivedWindow.h"

#include "imaging/windows/SeriesLookEditor.h"
#include "imaging/windows/SurfaceView.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace zentrel {

TPlot3D::TPlot3D(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("3D"));
    resize(1126, 685);
    XVar = new QComboBox;
    YVar = new QComboBox;
    ZVar = new QComboBox;
    PlotBtn = new QPushButton(tr("Plot"));
    AddBtn = new QPushButton(tr("Add"));
    Chart = new TSurfaceView;
    Chart->OnDoubleClick = [this] { OpenEditor(); };
    auto* left = new QGridLayout;
    int row = 0;
    for (auto [name, list] : {std::pair{"X", XVar}, std::pair{"Y", YVar}, std::pair{"Z", ZVar}}) {
        left->addWidget(new QLabel(QString::fromLatin1(name)), row, 0);
        list->setMinimumWidth(160);
        left->addWidget(list, row++, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(PlotBtn);
    buttons->addWidget(AddBtn);
    left->addLayout(buttons, row++, 0, 1, 2);
    // The stretch on the empty row below the buttons takes the spare height and keeps the lists at
    // the top.
    left->setRowStretch(row, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(Chart, 1);
    connect(PlotBtn, &QPushButton::clicked, this, [this] { PlotBtnClick(); });
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
}

void TPlot3D::AddVar(const QString& varname, const std::vector<double>& Vari) {
    Vars.push_back(Vari);
    for (auto [list, last] : {std::pair{XVar, lastx}, std::pair{YVar, lasty}, std::pair{ZVar, lastz}}) {
        list->addItem(varname);
        // With lastx at 2, the third variable raises the count to 3 and index 2 comes into being,
        // so it is selected at that moment; later variables leave the selection alone.
        if (Count() == last + 1) list->setCurrentIndex(last);
    }
}

// Surfaces already in the chart stay, since their points are copies.
void TPlot3D::Clear() {
    Vars.clear();
    XVar->clear();
    YVar->clear();
    ZVar->clear();
}

void TPlot3D::AddBtnClick() {
    const int x = XVar->currentIndex(), y = YVar->currentIndex(), z = ZVar->currentIndex();
    if (x < 0 || y < 0 || z < 0) return;
    lastx = x;
    lasty = y;
    lastz = z;
    const auto &X = Vars[size_t(x)], &Y = Vars[size_t(y)], &Z = Vars[size_t(z)];
    Ser = Chart->AddSurface();
    const size_t n = std::min({X.size(), Y.size(), Z.size()});
    for (size_t i = 0; i < n; ++i) Ser->Points.emplace_back(float(X[i]), float(Y[i]), float(Z[i]));
    Chart->XName = XVar->currentText();
    Chart->YName = YVar->currentText();
    Chart->ZName = ZVar->currentText();
    Chart->update();
}

void TPlot3D::PlotBtnClick() {
    Chart->Clear();
    // Ser would otherwise keep pointing at a removed surface when AddBtnClick returns early for a
    // list without a selection.
    Ser = nullptr;
    AddBtnClick();
}

TSeriesLookEditor* TPlot3D::OpenEditor() {
    std::vector<TSeriesLook> looks;
    int i = 0;
    for (const auto& s : Chart->Surfaces()) {
        TSurface* surface = s.get();
        looks.push_back({tr("Surface %1").arg(i++), surface->Color, surface->Visible,
                         [this, surface](const QColor& color, bool visible) {
                             const auto& all = Chart->Surfaces();
                             // The editor is not modal, so Plot may have removed this surface
                             // since the editor opened. The pointer is compared with the surfaces
                             // still present before it is dereferenced.
                             if (std::none_of(all.begin(), all.end(), [&](const auto& o) { return o.get() == surface; }))
                                 return;
                             surface->Color = color;
                             surface->Visible = visible;
                             Chart->update();
                         }});
    }
    return OpenSeriesLookEditor(this, std::move(looks));
}

namespace {
TLongLivedWindow<TPlot3D> ThePlot3D("3-D plot");
}  // namespace

void CreatePlot3D() { ThePlot3D.Create(); }

void FreePlot3D() { ThePlot3D.Free(); }

TPlot3D& Plot3D() { return ThePlot3D.Get(); }

}  // namespace zentrel
