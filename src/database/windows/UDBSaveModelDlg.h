#pragma once
// TDBSaveModel: the "Enter Model Name" dialog that stores a classification
// project as a model in the application database behind MainDB. The name
// box lists the stored models; a red warning shows while the typed name
// (blanks around it ignored, letter case too) is one of them. OK saves
// under the trimmed name, "NA" when it is blank, through SaveModel, which
// asks its own replace questions.
//
// Execute gives True only when the model was saved: without a database,
// on Cancel and when SaveModel saved nothing (the operator is told so) it
// gives False.
//
// Shown, when set, is called from inside the modal loop once the dialog
// shows, so that a caller can answer it. Created by CreateDBSaveModel and
// freed by FreeDBSaveModel. Threads: main thread only.

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace zentrel {

class TClassList;

class TDBSaveModel : public QDialog {
public:
    explicit TDBSaveModel(QWidget* parent = nullptr);

    bool Execute(TClassList& ClassList);
    void ModelChange();
    void Button1Click();

    QComboBox* Model = nullptr;
    QLabel* Warning = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    std::function<void(TDBSaveModel&)> Shown;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TClassList* fModel = nullptr;
    bool fSaved = false;
};

void CreateDBSaveModel();
void FreeDBSaveModel();
// The program-wide dialog; raises EAssertionFailed before CreateDBSaveModel.
TDBSaveModel& DBSaveModel();

}  // namespace zentrel
