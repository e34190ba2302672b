#pragma once
// TErrorBox, the error window: a top-level window "Error Form" with a memo of
// the error lines (at most 1000, the oldest dropped first) and a "Clear"
// button. While it exists, every error queued by ShowErr makes it take the
// pending lines into the memo and show itself (not modal). Closing it hides
// it; the next error shows it again. Main thread only, except the class
// operations ShowErr, ShowWarn and ShowInf, which any thread may call.

#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <memory>

#include "platform/Messages.h"

namespace zentrel {

class TErrorBox : public QWidget {
public:
    static constexpr unsigned WM_SHOWERRORS = WM_USER + 1;
    static constexpr int MaxLines = 1000;

    explicit TErrorBox(QWidget* parent = nullptr);  // FormCreate
    ~TErrorBox() override;                           // FormDestroy

    static void ShowErr(const QString& ErrorMessage);
    static void ShowWarn(const QString& ErrorMessage);
    static void ShowInf(const QString& ErrorMessage);

    QPlainTextEdit* Memo;
    QPushButton* BitBtn1;

private:
    void BitBtn1Click();
    void TakePendingErrors();

    std::unique_ptr<TMessageWindow> FWindow;
};

// The error window while one exists, else null; main thread only.
TErrorBox* ErrorBox();

}  // namespace zentrel
