/*
 * Has an outside program do the clustering by way of files. ExternalClusterExecute saves the
 * feature rows, waits in a modal dialog while they are clustered elsewhere, then reads the labels
 * from a file the operator picks. Each step can end the exchange with false, and the caller gets
 * labels only when the whole chain succeeds. The dialog itself only offers Done and Cancel; the
 * file work lies in the function.
 */
#include "analysis/windows/ExternalClustering.h"

#include "analysis/clustering/ClusterLabels.h"
#include "analysis/windows/qview.h"
#include "core/text/FileHelpers.h"
#include "platform/Dialogs.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrel {

namespace {

const QString CsvFilter = QStringLiteral("Comma Separated (*.csv)");

QString AskFile(TFileDialogKind kind, const QString& filter) {
    TFileDialogRequest request;
    request.Kind = kind;
    request.Filter = filter;
    return FileDialog(request);
}

}  // namespace

TExternalCluster::TExternalCluster(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ExternalCluster"));
    setWindowTitle(QStringLiteral("External Cluster"));
    Hint = new QLabel(QStringLiteral("Cluster the saved feature file, then press Done\n"
                                     "and choose the file with one label per line."),
                      this);
    Button1 = new QPushButton(QStringLiteral("Done"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Hint);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

bool ExternalClusterExecute(TExternalCluster* form, const TDoubleMatrix& X, TIntVector& labels,
                            int32_t& kn) {
    // Set before the first question, so that a cancel at any dialog leaves one 0 per row and kn 0.
    kn = 0;
    labels.assign(X.size(), 0);
    const QString saved = AskFile(TFileDialogKind::fdSave, CsvFilter);
    if (saved.isEmpty()) return false;
    // Written before the dialog opens, because the operator needs the file while it is showing.
    SaveMatrixCsv(X, saved);
    if (form->exec() != QDialog::Accepted) return false;
    // The second filter is there because the label file may come from another program under any
    // extension; Qt separates filters with ";;".
    const QString chosen = AskFile(TFileDialogKind::fdOpen, CsvFilter + QStringLiteral(";;All files (*)"));
    if (chosen.isEmpty()) return false;
    QFile file(chosen);
    if (!file.open(QIODevice::ReadOnly)) {
        MessageDlg(QStringLiteral("Can not read ") + chosen, TMsgDlgType::mtError, mbOK);
        return false;
    }
    // Receives the line that ReadClusterLabels rejects, for the message below.
    int badLine = 0;
    if (!ReadClusterLabels(file.readAll(), labels, kn, badLine)) {
        MessageDlg(QStringLiteral("Line %1 of %2 is not a cluster label").arg(badLine).arg(chosen),
                   TMsgDlgType::mtError, mbOK);
        return false;
    }
    return true;
}

TExternalCluster* ExternalCluster() {
    // Becomes null when the owner deletes the dialog, so a later call makes a fresh one instead of
    // using a dead pointer.
    static QPointer<TExternalCluster> form;
    if (!form) form = new TExternalCluster(QuickviewOwner());
    return form;
}

}  // namespace zentrel
