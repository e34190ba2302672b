#pragma once
// Message boxes and file dialogs go through one replaceable hook, so that no
// test ever waits on a modal window. The default hook shows Qt dialogs.

#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

class QPainter;

namespace zentrel {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons as flags; the answer is the TModalResult of the pressed button.
enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
};
using TMsgDlgButtons = unsigned;

enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4,
                    mrIgnore = 5, mrYes = 6, mrNo = 7 };

struct TMessageBoxRequest {
    QString Caption;
    QString Text;
    TMsgDlgType Type = TMsgDlgType::mtInformation;
    TMsgDlgButtons Buttons = mbOK;
    TMsgDlgButtons DefaultButton = 0;  // one of Buttons; 0: the box's own choice
};

enum class TFileDialogKind { fdOpen, fdSave, fdFolder };

struct TFileDialogRequest {
    TFileDialogKind Kind = TFileDialogKind::fdOpen;
    QString Caption;
    QString Folder;
    QString FileName;
    QString Filter;  // Qt filter text, e.g. "Images (*.png *.bmp)"
    // Without a leading dot, e.g. "csv": a save dialog adds it to a name typed
    // without one before its own overwrite question.
    QString DefaultSuffix = {};
};

// An input box: Caption, Prompt and the Value offered, which the operator edits.
struct TInputRequest {
    QString Caption;
    QString Prompt;
    QString Value;
};

// A document to print: the job's title (also the PDF file's base name), its
// page count and the painter of each page, given the page's rectangle in
// device pixels. PdfFolder is where the PDF goes when no printer is
// configured (empty: the user's documents folder). PrinterName, when it
// names a configured printer, prints there without the printer dialog.
struct TPrintRequest {
    QString Title;
    int PageCount = 1;
    std::function<void(QPainter& Painter, const QRect& Page, int PageIndex)> PaintPage;
    QString PdfFolder = {};
    QString PrinterName = {};
};

struct TDialogHook {
    std::function<TModalResult(const TMessageBoxRequest&)> MessageBox;
    // Returns the chosen path, or an empty text when cancelled.
    std::function<QString(const TFileDialogRequest&)> FileDialog;
    // Returns the files chosen in an open dialog that takes several at once;
    // empty when cancelled. Unset: the default dialog.
    std::function<QStringList(const TFileDialogRequest&)> OpenFiles = {};
    // True with the edited value on Ok. Unset: the default dialog.
    std::function<bool(TInputRequest&)> InputQuery = {};
    // Prints the document; returns where it went (the printer's name or the
    // PDF file's path), empty when nothing was printed. Unset: the printer
    // dialog, or a PDF file when no printer is configured.
    std::function<QString(const TPrintRequest&)> Print = {};
    // The printer chooser, offering Current: the chosen printer's name, empty
    // when cancelled or when no printer is configured. Unset: the default.
    std::function<QString(const QString& Current)> PrinterSetup = {};
};

// Replaces the hook; returns the previous one so a caller can restore it.
TDialogHook SetDialogHook(TDialogHook hook);
TDialogHook DefaultDialogHook();

TModalResult MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                        const QString& caption = QString(), TMsgDlgButtons defaultButton = 0);
// An information box with an OK button.
void ShowMessage(const QString& text);
QString FileDialog(const TFileDialogRequest& request);
QStringList OpenFilesDialog(const TFileDialogRequest& request);
// The runtime's InputQuery: True when the operator pressed Ok, Value then
// holding the text entered.
bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value);
QString PrintDocument(const TPrintRequest& request);
// The default print entry.
QString PrintWithQt(const TPrintRequest& request);
QString PrinterSetupDialog(const QString& Current);
// The default printer chooser.
QString PrinterSetupWithQt(const QString& Current);

}  // namespace zentrel
