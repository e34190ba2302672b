#pragma once
// TSelectColonyDlg: the "Select Colony" dialog, which picks a colony of a
// plate stored in the database behind MainDB (the colony a plate was started
// from). GetName turns a colony id into "<plate name> <colony name>".
//
// Shown, when set, is called from inside the modal loop once the dialog
// shows, so that a caller can answer it. Threads: main thread only. The
// program-wide instance is made by CreateSelectColonyDlg and freed by
// FreeSelectColonyDlg.

#include <QByteArray>
#include <QDialog>
#include <functional>

class QListWidget;
class QPushButton;

namespace zentrel {

class TSelectColonyDlg : public QDialog {
public:
    explicit TSelectColonyDlg(QWidget* parent = nullptr);

    // False without a database ("Not connected to a database" is reported);
    // otherwise True when closed by "Ok" or "CLear".
    bool Execute();
    // Fills the colony list with the colonies of the selected plate.
    void PlateClick();
    // "<plate name> <colony name>" of a colony; empty for 0, without a
    // database or for an unknown id.
    QString GetName(int id);

    QListWidget* Plate = nullptr;
    QListWidget* colony = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    int colonyid = 0;
    QByteArray colonyname;
    std::function<void(TSelectColonyDlg&)> Shown;

protected:
    void showEvent(QShowEvent* event) override;
};

void CreateSelectColonyDlg();
void FreeSelectColonyDlg();
// The program-wide dialog; raises EAssertionFailed before CreateSelectColonyDlg.
TSelectColonyDlg& SelectColonyDlg();

}  // namespace zentrel
