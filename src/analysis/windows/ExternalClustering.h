#pragma once
// The "External Cluster" dialog: the feature rows go to a CSV file, the
// dialog stays open while the file is clustered elsewhere, and after "Done"
// one integer label per sample is read back from a file the operator picks.

#include "platform/numerics/MatrixTypes.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace zentrel {

class TExternalCluster : public QDialog {
public:
    explicit TExternalCluster(QWidget* owner);

    QLabel* Hint;
    QPushButton* Button1;  // "Done"
    QPushButton* Button2;  // "Cancel"
};

// labels := one 0 per row of X, kn := 0. Saves X as CSV where the operator
// says, shows form modally and, after "Done", reads the labels from the
// file chosen then (ReadClusterLabels). False, labels 0 and kn 0 when a
// dialog is cancelled or a line is no label (shown with its line number).
bool ExternalClusterExecute(TExternalCluster* form, const TDoubleMatrix& X, TIntVector& labels,
                            int32_t& kn);

// The dialog made on first use, owned like the Quick View windows.
TExternalCluster* ExternalCluster();

}  // namespace zentrel
