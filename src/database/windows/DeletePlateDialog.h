#pragma once
// TDelPlateDlg: the "Delete Plate" dialog. It shows a plate with the classes
// that hold it and the models trained on those classes, and on "Agree"
// deletes all of them from the application database behind MainDB, then the
// feature sets and support-vector models no model uses any more. The
// deletion is one transaction: a failing statement rolls everything back
// and is logged, so a plate never loses its classes while it stays.
//
// Answer, shared with the caller's variable: 0 ask, 1 delete without asking,
// 2 skip without asking. With "Remeber Answer" ticked the caller's variable
// takes the answer of this showing (1 "Agree", 2 "Cancel", 0 otherwise).
//
// Shown, when set, is called from inside the modal loop once the dialog
// shows, so that a caller can answer it. Threads: main thread only.

#include <QByteArray>
#include <QDialog>
#include <functional>
#include <vector>

#include "database/connection/MysqlCustom.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace zentrel {

class TDelPlateDlg : public QDialog {
public:
    explicit TDelPlateDlg(QWidget* parent = nullptr);

    void Execute(const QByteArray& plateid, const QString& aPlateName, int& Answer);
    // "Agree": deletes the plate, its classes and their models; True when
    // the transaction was committed.
    bool OkBtnClick();

    QLabel* PlateName = nullptr;
    QLabel* Warning = nullptr;
    QListWidget* ClassList = nullptr;
    QListWidget* ModelList = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* OkBtn = nullptr;
    QCheckBox* RemeberAnswer = nullptr;

    TMysqlResult c;               // class id, class name
    std::vector<TMysqlResult> m;  // per class of c: model id, model name
    QByteArray pid;
    int Answer = 0;
    std::function<void(TDelPlateDlg&)> Shown;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ReadDependants(int64_t plateId);
};

}  // namespace zentrel
