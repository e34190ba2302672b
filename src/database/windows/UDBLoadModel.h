#pragma once
// TDBLoadModel: the "Database Model" dialog that picks a stored model of the
// application database behind MainDB. Three lists side by side: the models,
// the classes of the clicked model and the plates of the clicked class,
// each line carrying its row id. "Load Colony Images" is kept in the
// settings file (section "Main", key "LoadImages").
//
// Execute refills only the model list and gives True with the chosen
// model's id in ModelId when it closed with OK (or a double click) on a
// selected model. The caller loads it with MainDB().LoadModel(ModelId, ...,
// LoadImages checked).
//
// Shown, when set, is called from inside the modal loop once the dialog
// shows. Created by CreateDBLoadModel and freed by FreeDBLoadModel.
// Threads: main thread only.

#include <QByteArray>
#include <QDialog>
#include <functional>

class QCheckBox;
class QListWidget;
class QPushButton;

namespace zentrel {

class TDBLoadModel : public QDialog {
public:
    explicit TDBLoadModel(QWidget* parent = nullptr);

    bool Execute();
    void ModelClick();
    void ClassListClick();
    void ModelDblClick();

    QListWidget* Model = nullptr;
    QListWidget* ClassList = nullptr;
    QListWidget* Plate = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QCheckBox* LoadImages = nullptr;
    QByteArray ModelId;
    std::function<void(TDBLoadModel&)> Shown;

protected:
    void showEvent(QShowEvent* event) override;
};

void CreateDBLoadModel();
void FreeDBLoadModel();
// The program-wide dialog; raises EAssertionFailed before CreateDBLoadModel.
TDBLoadModel& DBLoadModel();

}  // namespace zentrel
