#pragma once
// TConnectionEditor: the "Connection Editor" dialog, which edits one login of
// the server list (host, optional short name, port, user, password) and can
// try it with "Test". The password shows as "*" unless "Show Password" is
// ticked; it is never logged.
//
// Shown, when set, is called from inside the modal loop once the dialog
// shows, so that a caller can answer it. Threads: main thread only. The
// program-wide instance is made by CreateConnectionEditor and freed by
// FreeConnectionEditor.

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace zentrel {

class TConnectionEditor : public QDialog {
public:
    explicit TConnectionEditor(QWidget* parent = nullptr);

    // True on "Ok" with the four values taken from the edits (an empty port
    // becomes "0"); on "Cancel" they stay. The short name stays in
    // HostShortName for the caller.
    bool Execute(QString& aHost, QString& aPort, QString& aUser, QString& aPassword);
    // "Test": connects to the host and shows the outcome in the caption.
    void LoginButtonClick();
    void ShowPasswordClick();

    QCheckBox* ShowPassword = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* LoginButton = nullptr;
    QLineEdit* HostShortName = nullptr;
    QLineEdit* Host = nullptr;
    QLineEdit* User = nullptr;
    QLineEdit* Port = nullptr;
    QLineEdit* Password = nullptr;
    std::function<void(TConnectionEditor&)> Shown;

protected:
    void showEvent(QShowEvent* event) override;
};

void CreateConnectionEditor();
void FreeConnectionEditor();
// The program-wide dialog; raises EAssertionFailed before CreateConnectionEditor.
TConnectionEditor& ConnectionEditor();

}  // namespace zentrel
