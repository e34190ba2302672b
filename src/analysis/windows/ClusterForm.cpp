/*
 * Lets the operator look through the cuts of a cluster tree and pick one. ClusterFormExecute lends
 * the caller's tree and samples to the form, sets up the step box and runs the dialog modally.
 * While it is open, a change of step or of ShowD leads to FillGrid, which cuts the tree anew and
 * rebuilds the rows, and the scroll bar only resizes what is there. The chosen step stays in
 * SpinEdit for the caller to read.
 */
#include "analysis/windows/ClusterForm.h"

#include "analysis/plates/PlateList.h"
#include "analysis/windows/qview.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zentrel {

TClusterForm::TClusterForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ClusterForm"));
    setWindowTitle(QStringLiteral("ClusterForm"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(640, 480);

    Panel1 = new QWidget(this);
    auto* top = new QHBoxLayout(Panel1);
    ScrollBar = new QScrollBar(Qt::Horizontal, Panel1);
    ScrollBar->setRange(16, 512);
    // Set before the signal is connected, so this value reaches the grid only through the
    // ScrollBarChange call at the end of FillGrid.
    ScrollBar->setValue(64);
    ScrollBar->setMinimumWidth(160);
    ScrollBar->setToolTip(QStringLiteral("Thumbnail size"));
    SpinEdit = new QSpinBox(Panel1);
    SpinEdit->setToolTip(QStringLiteral("Cut step"));
    ShowD = new QCheckBox(QStringLiteral("ShowD"), Panel1);
    Okbtn = new QPushButton(QStringLiteral("Ok"), Panel1);
    Okbtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), Panel1);
    top->addWidget(ScrollBar, 1);
    top->addWidget(new QLabel(QStringLiteral("Step"), Panel1));
    top->addWidget(SpinEdit);
    top->addWidget(ShowD);
    top->addStretch();
    top->addWidget(Okbtn);
    top->addWidget(CancelBtn);

    grid = new QTableWidget(this);
    grid->horizontalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->setShowGrid(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addWidget(grid, 1);

    connect(Okbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ScrollBar, &QScrollBar::valueChanged, this, [this] { ScrollBarChange(); });
    connect(SpinEdit, &QSpinBox::valueChanged, this, [this] { FillGrid(); });
    connect(ShowD, &QCheckBox::toggled, this, [this] { FillGrid(); });
}

void TClusterForm::ScrollBarChange() {
    const int side = ScrollBar->value();
    grid->setIconSize(QSize(side, side));
    // The 4 extra pixels leave a margin around the thumbnail in its cell.
    grid->verticalHeader()->setDefaultSectionSize(side + 4);
    grid->horizontalHeader()->setDefaultSectionSize(side + 4);
}

void TClusterForm::FillGrid() {
    grid->clear();
    grid->setRowCount(0);
    // Hg is null outside ClusterFormExecute, so a signal that arrives then leaves the grid empty.
    if (!Hg || Hg->StepCount() == 0) return;
    const int32_t step = SpinEdit->value();
    int32_t kn = 0;
    const TIntVector labels = Hg->CutAtStep(step, kn);
    // Groups sample indices by label: labels 0, 1, 0 with kn 2 give the rows {0, 2} and {1}, and
    // the grid gets two columns. A label outside 0 to kn - 1 is not shown.
    std::vector<std::vector<size_t>> members(static_cast<size_t>(kn));
    for (size_t i = 0; i < labels.size(); ++i)
        if (labels[i] >= 0 && labels[i] < kn) members[size_t(labels[i])].push_back(i);
    size_t widest = 0;
    for (const auto& m : members) widest = std::max(widest, m.size());
    grid->setRowCount(kn);
    grid->setColumnCount(static_cast<int>(widest));
    QStringList headings;
    // The early return above guarantees at least one step, so the upper bound is not below the
    // lower one, as std::clamp requires.
    const double distance = Hg->Nodes[size_t(std::clamp(step, 0, Hg->StepCount() - 1))].Distance;
    for (int32_t c = 0; c < kn; ++c) {
        QString heading = QStringLiteral("%1: %2").arg(c + 1).arg(members[size_t(c)].size());
        if (ShowD->isChecked()) heading += QStringLiteral("  d=%1").arg(distance, 0, 'g', 4);
        headings << heading;
        int col = 0;
        for (size_t i : members[size_t(c)]) {
            auto* item = new QTableWidgetItem;
            // A sample that is null or lacks an entry in Samples still takes a cell, without a
            // picture, so the row length keeps matching the count in the heading.
            if (i < Samples.size() && Samples[i])
                item->setIcon(QIcon(QPixmap::fromImage(Samples[i]->Thumb().AsBitmap())));
            grid->setItem(c, col++, item);
        }
    }
    grid->setVerticalHeaderLabels(headings);
    ScrollBarChange();
}

bool ClusterFormExecute(TClusterForm* form, THgCluster& hg, const TPlateList* list,
                        const std::vector<TSample*>& samples) {
    form->Hg = &hg;
    form->Samples = samples;
    form->List = list;
    form->SpinEdit->setVisible(true);
    // Signals are held back because setRange and setValue could each trigger a FillGrid. The
    // explicit call afterwards fills the grid once, also when the value did not change.
    form->SpinEdit->blockSignals(true);
    form->SpinEdit->setRange(0, std::max(0, hg.StepCount() - 1));
    form->SpinEdit->setValue(hg.CutStep);
    form->SpinEdit->blockSignals(false);
    form->FillGrid();
    const bool ok = form->exec() == QDialog::Accepted;
    // The tree belongs to the caller and may be gone after the return, so the form, which lives
    // on, must not keep the pointer.
    form->Hg = nullptr;
    form->Samples.clear();
    return ok;
}

TClusterForm* ClusterForm() {
    // The QPointer turns null when the owner deletes the form, and the next call then makes a new
    // one.
    static QPointer<TClusterForm> form;
    if (!form) form = new TClusterForm(QuickviewOwner());
    return form;
}

}  // namespace zentrel
