// The protocol pane's labels: the label settings ([Settings] and [Printer]
// of the main settings file), the printer choice and the print jobs.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "app/panels/ProtocolGrid.h"
#include "app/panels/ProtocolPane.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/Syslogger.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

const QString SettingsSection = QStringLiteral("Settings");
const QString PrinterSection = QStringLiteral("Printer");

struct TLabelEdit {
    QLineEdit* TProtocol::*Edit;
    const char* Key;
};

// The Key strings are the names under which the values are stored in the settings file, so
// renaming one makes FormShow miss the value saved under the old name. A new label edit needs a
// row here to be loaded and saved, and a line in LabelLayout to reach the print job.
constexpr TLabelEdit LabelEdits[] = {{&TProtocol::FontHeightEdit, "FontHeight"},
                                     {&TProtocol::CodeHeightEdit, "CodeHeight"},
                                     {&TProtocol::HShiftEdit, "HShift"},
                                     {&TProtocol::VShiftEdit, "VShift"}};

}  // namespace

void TProtocol::FormShow() {
    TIniFile& ini = MainIniFile();
    // With no stored printer the name stays empty, and PrintLabels passes it on as it is.
    FPrinterName = ini.ReadString(SettingsSection, QStringLiteral("Printer"), QString());
    twoD->setChecked(ini.ReadBool(SettingsSection, QStringLiteral("twoD"), twoD->isChecked()));
    for (const TLabelEdit& e : LabelEdits) {
        QLineEdit* edit = this->*e.Edit;
        // The text already in the edit is the default, so a missing key leaves the edit unchanged.
        edit->setText(ini.ReadString(PrinterSection, QString::fromLatin1(e.Key), edit->text()));
    }
    // Connected only after the values are set; otherwise loading an edit would emit textChanged
    // and write the value straight back.
    ConnectSettings();
}

// Each change is written at once, from the first show on.
void TProtocol::ConnectSettings() {
    connect(twoD, &QCheckBox::clicked, this, [this] {
        MainIniFile().WriteBool(SettingsSection, QStringLiteral("twoD"), twoD->isChecked());
    });
    for (const TLabelEdit& e : LabelEdits) {
        QLineEdit* edit = this->*e.Edit;
        const QString key = QString::fromLatin1(e.Key);
        // The key is captured by value because the loop variable is gone when the signal fires.
        // The text is stored as typed, half-finished numbers included.
        connect(edit, &QLineEdit::textChanged, this,
                [key](const QString& text) { MainIniFile().WriteString(PrinterSection, key, text); });
    }
}

TLabelLayout TProtocol::LabelLayout() const {
    TLabelLayout layout;
    layout.VShift = VShiftEdit->text();
    layout.HShift = HShiftEdit->text();
    layout.FontHeight = FontHeightEdit->text();
    layout.CodeHeight = CodeHeightEdit->text();
    layout.TwoD = twoD->isChecked();
    // The labels take their font from the print button, so changing that button's font changes the
    // print.
    layout.Font = btnPrint->font();
    return layout;
}

void TProtocol::btnPrintClick() {
    const int row = plates->currentRow();
    // Without a selected row an empty plate is passed on, so the job still has one page.
    const bool selected = row >= 0 && row < names.size();
    PrintLabels({selected ? TProtocolPlate{barcodes[row], names[row]} : TProtocolPlate{}});
}

void TProtocol::PrintAllbtnClick() {
    std::vector<TProtocolPlate> all;
    // names and barcodes are parallel lists: index i in both must mean the same plate.
    for (qsizetype i = 0; i < names.size(); ++i) all.push_back({barcodes[i], names[i]});
    PrintLabels(all);
}

// The job paints one page a plate; an error (a setting that is not a
// number, a barcode the symbol cannot hold) ends it and is shown.
void TProtocol::PrintLabels(const std::vector<TProtocolPlate>& Plates) {
    if (Plates.empty()) return;
    const TLabelLayout layout = LabelLayout();
    const TLabelTexts texts{Experiment->currentText(), User->currentText()};
    TPrintRequest request;
    request.Title = QStringLiteral("Plate labels");
    request.PageCount = static_cast<int>(Plates.size());
    request.PrinterName = FPrinterName;
    // The lambda holds references to locals of this method, so it may run only while PrintDocument
    // is running. Page index n paints Plates[n], with index 0 as the first page.
    request.PaintPage = [&](QPainter& painter, const QRect& page, int index) {
        // Symbol outlives the job, so the first page resets it to the barcode kind read for this
        // job.
        if (index == 0) Symbol.Reset(layout.TwoD);
        painter.fillRect(page, Qt::white);
        PaintLabel(painter, page, layout, texts, Symbol, Plates[static_cast<size_t>(index)]);
    };
    try {
        PrintDocument(request);
    } catch (const Exception& e) {
        Syslog().Log("Labels not printed: " + e.Message());
        MessageDlg(e.Message(), TMsgDlgType::mtError, mbOK);
    }
}

void TProtocol::btnPrinterSetupClick() {
    const QString chosen = PrinterSetupDialog(FPrinterName);
    // An empty answer keeps the current printer and the stored setting.
    if (chosen.isEmpty()) return;
    FPrinterName = chosen;
    MainIniFile().WriteString(SettingsSection, QStringLiteral("Printer"), chosen);
}

}  // namespace zentrel
