/*
 * Keeps a plate name and barcode per instrument and rebuilds that instrument's label text whenever
 * they are set.
 */
#include "app/shell/Protocol.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zentrel {

TProtocol::TProtocol(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Protocol"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(tr("Protocol"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    for (int i = 0; i < 2; ++i) {
        FLabels[i] = new QLabel(this);
        FLabels[i]->setObjectName(i == 0 ? QStringLiteral("CurrentPlate") : QStringLiteral("CurrentPlate1"));
        layout->addWidget(FLabels[i]);
        ShowCurrent(i);
    }
    layout->addStretch();
}

void TProtocol::SetCurrent(int Index, const QString& Barcode, const QString& Name) {
    if (Index < 0 || Index > 1) return;
    FBarcode[Index] = Barcode;
    FName[Index] = Name;
    ShowCurrent(Index);
}

void TProtocol::ShowCurrent(int Index) {
    // The name alone decides: a barcode with an empty name still shows as none. Index 1 with name
    // "P7" and barcode "0042" gives, untranslated, "Instrument 2: P7 (0042)".
    const QString plate = FName[Index].isEmpty() ? tr("none") : FName[Index] + " (" + FBarcode[Index] + ")";
    FLabels[Index]->setText(tr("Instrument %1: %2").arg(Index + 1).arg(plate));
}

void TProtocol::DockInto(QWidget* Panel) {
    if (!Panel) return;
    QLayout* layout = Panel->layout();
    if (!layout) layout = new QVBoxLayout(Panel);
    setParent(Panel);
    layout->addWidget(this);
    // Qt hides a widget when its parent changes, so without this the docked pane would stay
    // invisible.
    show();
}

}  // namespace zentrel
