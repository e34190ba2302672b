/*
 * Offers a folder's configuration files in a modal form and copies one section of the chosen file
 * into the caller's settings. Execute runs the steps in order: FillList, the modal loop, then
 * Apply. FillList admits a file only when CheckGizmoConfig accepts it, and keeps ListBox and List
 * in step: row 0 is "None" and row i + 1 belongs to List[i]. Apply depends on that offset.
 */
#include "devices/windows/GizmoSelector.h"

#include <QDir>

#include "core/services/DefaultIniFile.h"
#include "core/text/FileHelpers.h"
#include "core/windows/ChoiceDialog.h"
#include "database/constants/Constants1.h"
#include "core/services/ErrorMessages.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/FormClass.h"

namespace zentrel {

namespace {
const QString Gizmo = QStringLiteral("Gizmo");
}

TGizmoConfigCheck CheckGizmoConfig(const TIniFile& config) {
    const uint8_t model = StrToGizmoModel(config.ReadString(Gizmo, "GizmoModel", ""));
    if (model == GizmoUnknown) return TGizmoConfigCheck::UnknownModel;
    const QString name = config.ReadString(Gizmo, "DeviceName", "");
    if (name.isEmpty()) return TGizmoConfigCheck::EmptyDeviceName;
    // Only model 5 needs the second name; for another known model a missing or repeated
    // DeviceName2 is still accepted.
    if (model == 5) {
        const QString name2 = config.ReadString(Gizmo, "DeviceName2", "");
        if (name2.isEmpty() || name2 == name) return TGizmoConfigCheck::WrongDeviceName2;
    }
    return TGizmoConfigCheck::Accepted;
}

TGizmoElector::TGizmoElector(QWidget* parent) : QDialog(parent) {
    SetFormClass(*this, "TGizmoElector");
    setWindowTitle("Gizmo Selector");
    Label1 = new QLabel("Select Device", this);
    ListBox = new QComboBox(this);
    ListBox->setEditable(false);
    ListBox->setMinimumWidth(260);
    Button1 = new QPushButton("OK", this);
    Button2 = new QPushButton("Cancel", this);
    LayOutChoiceDialog(*this, Label1, ListBox, Button1, Button2);
}

void TGizmoElector::FillList(const QString& folder) {
    ListBox->clear();
    List.clear();
    ListBox->addItem("None");
    QStringList names;
    ListFiles(folder, "*.cfg", names);
    for (const QString& name : names) {
        // Owned by this pass of the loop: an accepted file moves into List, a refused one is freed
        // here.
        std::unique_ptr<TIniFile> config;
        try {
            config = std::make_unique<TIniFile>(QDir(folder).filePath(name));
        } catch (const Exception& error) {
            ShowWarning(error.Message());
            continue;
        }
        switch (CheckGizmoConfig(*config)) {
            case TGizmoConfigCheck::Accepted:
                ListBox->addItem(name);
                List.push_back(std::move(config));
                break;
            case TGizmoConfigCheck::UnknownModel:
                break;
            case TGizmoConfigCheck::EmptyDeviceName:
                MessageDlg("Empty Device Name in Configuration File: " + name, TMsgDlgType::mtWarning, mbOK);
                break;
            case TGizmoConfigCheck::WrongDeviceName2:
                MessageDlg("Wrong parameter \"DeviceName2\" in Configuration File: " + name,
                           TMsgDlgType::mtWarning, mbOK);
                break;
        }
    }
    ListBox->setCurrentIndex(0);
}

void TGizmoElector::Apply(TIniFile& ConfigFile) {
    // Row 1 gives List[0]; "None" gives -1 and an empty selection -2, and both take the branch
    // below.
    const int chosen = ListBox->currentIndex() - 1;
    if (chosen < 0 || chosen >= int(List.size())) {
        ConfigFile.WriteInteger(Gizmo, "GizmoModel", 0);
        return;
    }
    const TIniFile& source = *List[size_t(chosen)];
    // Erased first, so that keys the chosen file lacks do not survive, such as a DeviceName2 left
    // by an earlier model 5.
    ConfigFile.EraseSection(Gizmo);
    for (const QString& key : source.ReadSection(Gizmo))
        ConfigFile.WriteString(Gizmo, key, source.ReadString(Gizmo, key, ""));
}

bool TGizmoElector::Execute(TIniFile& ConfigFile, const QString& folder) {
    FillList(folder.isEmpty() ? ExePath() : folder);
    // Cancel returns before Apply, so ConfigFile stays untouched.
    if (exec() != QDialog::Accepted) return false;
    Apply(ConfigFile);
    return true;
}

bool SelectGizmo(TIniFile& ConfigFile) {
    TGizmoElector form;
    return form.Execute(ConfigFile);
}

}  // namespace zentrel
