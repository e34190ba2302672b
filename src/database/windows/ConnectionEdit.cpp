/*
 * Lets the user edit a set of login values and try them against a server before accepting. Execute
 * copies the caller's strings into the edits, runs the modal loop and copies them back on
 * acceptance, so a cancelled dialog leaves the caller's values alone. The test button works on the
 * current edit texts over a connection of its own and does not close the dialog. One shared
 * instance serves the program between its creation and its release.
 */
#include "database/windows/ConnectionEdit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "database/connection/MysqlCustom.h"
#include "database/servers/DNS.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/FormClass.h"

namespace zentrel {

namespace {

// Owns the shared dialog; null before creation and after release, which is the state
// ConnectionEditor() checks for.
std::unique_ptr<TConnectionEditor> TheConnectionEditor;

// The parent widget owns the edit, so callers keep a plain pointer and do not delete it.
QLineEdit* LabelledEdit(QFormLayout& form, const QString& label, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setMinimumWidth(220);
    form.addRow(label, edit);
    return edit;
}

}  // namespace

TConnectionEditor::TConnectionEditor(QWidget* parent) : QDialog(parent) {
    SetFormClass(*this, "TConnectionEditor");
    setWindowTitle(QStringLiteral("Connection Editor"));
    auto* form = new QFormLayout;
    HostShortName = LabelledEdit(*form, QStringLiteral("Host Short Name (Optional)"), this);
    Host = LabelledEdit(*form, QStringLiteral("Host"), this);
    Port = LabelledEdit(*form, QStringLiteral("Port"), this);
    Port->setText(QStringLiteral("0"));
    User = LabelledEdit(*form, QStringLiteral("User"), this);
    Password = LabelledEdit(*form, QStringLiteral("Password"), this);
    Password->setEchoMode(QLineEdit::Password);
    ShowPassword = new QCheckBox(QStringLiteral("Show Password"), this);
    form->addRow(QString(), ShowPassword);
    LoginButton = new QPushButton(QStringLiteral("Test"), this);
    OkButton = new QPushButton(QStringLiteral("Ok"), this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    // The default button is the one Enter presses, so Enter accepts the dialog rather than testing
    // the login.
    OkButton->setDefault(true);
    connect(ShowPassword, &QCheckBox::toggled, this, [this] { ShowPasswordClick(); });
    connect(LoginButton, &QPushButton::clicked, this, [this] { LoginButtonClick(); });
    connect(OkButton, &QPushButton::clicked, this, [this] { accept(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LoginButton);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

// The instance is reused, so every edit is filled anew and no text of an earlier login stays. The
// short name is looked up from the host, and an empty host gives an empty one.
bool TConnectionEditor::Execute(QString& aHost, QString& aPort, QString& aUser, QString& aPassword) {
    Host->setText(aHost);
    Port->setText(aPort);
    User->setText(aUser);
    Password->setText(aPassword);
    HostShortName->setText(aHost.isEmpty() ? QString() : TDNS::GetNick(aHost));
    if (exec() != QDialog::Accepted) return false;
    // A port of blanks comes back as "0"; other text is returned as typed, since the check for a
    // number belongs to the test button.
    if (Port->text().trimmed().isEmpty()) Port->setText(QStringLiteral("0"));
    aHost = Host->text();
    aPort = Port->text();
    aUser = User->text();
    aPassword = Password->text();
    return true;
}

// A port that is not a whole number, such as "33x", is tried as 0, and the edit is changed to "0"
// so that the user sees which port was used.
void TConnectionEditor::LoginButtonClick() {
    bool whole = false;
    int port = Port->text().trimmed().toInt(&whole);
    if (!whole) {
        Port->setText(QStringLiteral("0"));
        port = 0;
    }
    // A local connection keeps the test apart from the program's own database connections; it ends
    // with this method.
    TMysqlCustom connection;
    if (connection.Connect(QString(), Host->text(), User->text(), Password->text(), port)) {
        setWindowTitle(Host->text() + " Server Info: " + connection.GetServerInfo());
        ShowMessage(QStringLiteral("Connected"));
    } else {
        setWindowTitle(QStringLiteral("Test Failed"));
        MessageDlg(QStringLiteral("Test Failed"), TMsgDlgType::mtError, mbOK, QStringLiteral("Test Failed"));
    }
}

// The echo mode changes just the display; text() returns the real password in both modes.
void TConnectionEditor::ShowPasswordClick() {
    Password->setEchoMode(ShowPassword->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

void TConnectionEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The zero timer puts the call into the event loop, so it runs after this handler has returned
    // and exec() is processing events.
    if (Shown) QTimer::singleShot(0, this, [this] { Shown(*this); });
}

void CreateConnectionEditor() {
    // A second call keeps the existing dialog, so references already handed out stay valid.
    if (!TheConnectionEditor) TheConnectionEditor = std::make_unique<TConnectionEditor>();
}

void FreeConnectionEditor() { TheConnectionEditor.reset(); }

// The reference is valid until FreeConnectionEditor; callers should fetch it anew rather than
// store it past that point.
TConnectionEditor& ConnectionEditor() {
    if (!TheConnectionEditor) throw EAssertionFailed(QStringLiteral("The connection editor is not created"));
    return *TheConnectionEditor;
}

}  // namespace zentrel
