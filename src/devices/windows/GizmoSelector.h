#pragma once
// TGizmoElector, the stage chooser ("Gizmo Selector"): offers the instrument
// configurations shipped as "*.cfg" files in the program folder and copies
// the [Gizmo] section of the chosen one into a settings file.
//
// A configuration is offered when its [Gizmo] GizmoModel names a known model,
// its DeviceName is not empty and, for model 5, its DeviceName2 is neither
// empty nor DeviceName. An unknown model is skipped silently, the other two
// faults are reported in a message box each (through the dialog hook); a
// file that cannot be read is logged as a warning and skipped.
// Main thread only.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <memory>
#include <vector>

#include "platform/IniFile.h"

namespace zentrel {

enum class TGizmoConfigCheck { Accepted, UnknownModel, EmptyDeviceName, WrongDeviceName2 };

// Whether a configuration file can be offered, and why not.
TGizmoConfigCheck CheckGizmoConfig(const TIniFile& config);

class TGizmoElector : public QDialog {
public:
    explicit TGizmoElector(QWidget* parent = nullptr);

    // Fills the list from the folder (default ExePath), shows the form
    // modally and, on OK, writes the choice into ConfigFile; True on OK.
    bool Execute(TIniFile& ConfigFile, const QString& folder = QString());

    QLabel* Label1;
    QComboBox* ListBox;
    QPushButton* Button1;
    QPushButton* Button2;
    // The accepted configuration files, in the order of ListBox after "None".
    std::vector<std::unique_ptr<TIniFile>> List;

private:
    void FillList(const QString& folder);
    void Apply(TIniFile& ConfigFile);
};

// Runs the chooser on ConfigFile; True when the operator chose with OK.
bool SelectGizmo(TIniFile& ConfigFile);

}  // namespace zentrel
