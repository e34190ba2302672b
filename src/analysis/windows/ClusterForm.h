#pragma once
// The "ClusterForm" dialog: shows the clusters of a hierarchical clustering
// tree cut at the step in SpinEdit, one grid row per cluster (largest
// first) of sample thumbnails at the scroll bar's size, and lets the
// operator confirm or change the cut before the project cuts the tree.
// ShowD adds the merge distance at the cut to each row's heading.

#include "analysis/clustering/Cluster.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QTableWidget;
class QWidget;

namespace zentrel {

class TPlateList;
class TSample;

class TClusterForm : public QDialog {
public:
    explicit TClusterForm(QWidget* owner);

    QTableWidget* grid;
    QWidget* Panel1;
    QScrollBar* ScrollBar;
    QSpinBox* SpinEdit;
    QCheckBox* ShowD;
    QPushButton* Okbtn;
    QPushButton* CancelBtn;

    // Working data of ClusterFormExecute; the tree stays the caller's.
    THgCluster* Hg = nullptr;
    std::vector<TSample*> Samples;
    const TPlateList* List = nullptr;

    // Fills the grid for the current cut step.
    void FillGrid();

private:
    void ScrollBarChange();
};

// Shows form modally for the tree hg of the samples of list: SpinEdit runs
// from 0 to the last merge step and starts at hg.CutStep. True when closed
// with Ok; the caller then cuts at SpinEdit's value.
bool ClusterFormExecute(TClusterForm* form, THgCluster& hg, const TPlateList* list,
                        const std::vector<TSample*>& samples);

// The dialog made on first use, owned like the Quick View windows.
TClusterForm* ClusterForm();

}  // namespace zentrel
