#include "core/windows/ErrorBox.h"

#include <QVBoxLayout>
#include <atomic>

#include "core/services/ErrorMessages.h"
#include "core/services/Syslogger.h"

namespace zentrel {

namespace {

TErrorBox* errorBox = nullptr;
// The window's handle for posts from any thread; a post after the window has
// gone fails cleanly.
std::atomic<HWND> errorBoxHandle{0};

}  // namespace

TErrorBox::TErrorBox(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle("Error Form");
    Memo = new QPlainTextEdit(this);
    Memo->setReadOnly(true);
    Memo->setMaximumBlockCount(MaxLines);
    BitBtn1 = new QPushButton("Clear", this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo);
    layout->addWidget(BitBtn1, 0, Qt::AlignRight);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

    FWindow = std::make_unique<TMessageWindow>([this](unsigned msg, WPARAM, LPARAM) {
        if (msg == WM_SHOWERRORS) TakePendingErrors();
        return LRESULT(0);
    });
    errorBox = this;
    errorBoxHandle = FWindow->Handle();
    // Errors queued before the window existed are shown now.
    PostMessage(FWindow->Handle(), WM_SHOWERRORS);
}

TErrorBox::~TErrorBox() {
    errorBoxHandle = 0;
    errorBox = nullptr;
}

void TErrorBox::ShowErr(const QString& ErrorMessage) {
    if (TThreadSafeStringList* pending = PendingErrors()) {
        pending->Add(ErrorMessage);
        if (HWND handle = errorBoxHandle.load()) PostMessage(handle, WM_SHOWERRORS);
    }
    LogIfStarted(ErrorMessage);
}

void TErrorBox::ShowWarn(const QString& ErrorMessage) { LogIfStarted(ErrorMessage); }

void TErrorBox::ShowInf(const QString& ErrorMessage) { LogIfStarted(ErrorMessage); }

void TErrorBox::BitBtn1Click() { Memo->clear(); }

// Only this handler removes lines, so reading the first line and then
// deleting it cannot lose one that another thread adds meanwhile.
void TErrorBox::TakePendingErrors() {
    TThreadSafeStringList* pending = PendingErrors();
    if (!pending || pending->Count() == 0) return;
    show();
    while (pending->Count() > 0) {
        Memo->appendPlainText(pending->GetString(0));
        pending->Delete(0);
    }
}

TErrorBox* ErrorBox() { return errorBox; }

}  // namespace zentrel
