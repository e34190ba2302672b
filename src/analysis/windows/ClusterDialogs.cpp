/*
 * Plugs the cluster dialogs into the classification project as two hooks, which fetch their window
 * only when called.
 */
#include "analysis/windows/ClusterDialogs.h"

#include "analysis/project/ClassList.h"
#include "analysis/windows/ClusterForm.h"
#include "analysis/windows/ExternalClustering.h"

#include <QSpinBox>

namespace zentrel {

void StartClusterDialogs() {
    TClusterDialogs dialogs;
    dialogs.ClusterForm = [](THgCluster& hg, const TPlateList& list, const std::vector<TSample*>& samples,
                             int32_t& CutStep) {
        // A tree without merge steps has nothing to cut and counts as a cancel; CutStep is written
        // only after Ok.
        if (hg.StepCount() == 0 || !ClusterFormExecute(ClusterForm(), hg, &list, samples)) return false;
        CutStep = ClusterForm()->SpinEdit->value();
        return true;
    };
    dialogs.ExternalCluster = [](const TDoubleMatrix& X, TIntVector& labels, int32_t& kn) {
        return ExternalClusterExecute(ExternalCluster(), X, labels, kn);
    };
    SetClusterDialogs(std::move(dialogs));
}

void StopClusterDialogs() { SetClusterDialogs({}); }

}  // namespace zentrel
