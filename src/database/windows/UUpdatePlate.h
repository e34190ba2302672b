#pragma once
// TUpdatePlateDlg: the "Warning" dialog shown when a plate being saved is in
// the database already. "Replace Plate Info" and "Replace Entire Plate"
// close it with OK and set ReplaceEntirePlate False or True; Cancel closes it
// with Cancel. It stays on top of the other windows.
//
// Shown, when set, is called from inside the modal loop once the dialog
// shows, so that a caller can answer it.
//
// Threads: main thread only. The program-wide instance is made by
// CreateUpdatePlateDlg and freed by FreeUpdatePlateDlg.

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace zentrel {

class TUpdatePlateDlg : public QDialog {
public:
    explicit TUpdatePlateDlg(QWidget* parent = nullptr);

    // "Plate ID: <PlateId>", then modal; True when closed by a replace button.
    bool Execute(int PlateId);

    QLabel* Label1 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* PlateInfobtn = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* EntirePlateBtn = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* Cancelbtn = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Plateidlbl = nullptr;
    bool ReplaceEntirePlate = false;
    std::function<void(TUpdatePlateDlg&)> Shown;

protected:
    void showEvent(QShowEvent* event) override;
};

void CreateUpdatePlateDlg();
void FreeUpdatePlateDlg();
// The program-wide dialog; raises EAssertionFailed before CreateUpdatePlateDlg.
TUpdatePlateDlg& UpdatePlateDlg();

}  // namespace zentrel
