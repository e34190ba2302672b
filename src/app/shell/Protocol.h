#pragma once
// TProtocol, the protocol pane as it stands until the pane's own unit
// comes: a frame that docks into an instrument window's project panel and
// shows the plate each instrument took from the pane (CurrentBarcode and
// CurrentName for the first instrument, CurrentBarcode1 and CurrentName1
// for the second). Main thread only.

#include <QFrame>
#include <QString>

class QLabel;

namespace zentrel {

class TProtocol : public QFrame {
public:
    explicit TProtocol(QWidget* parent = nullptr);

    QString CurrentBarcode() const { return FBarcode[0]; }
    QString CurrentName() const { return FName[0]; }
    QString CurrentBarcode1() const { return FBarcode[1]; }
    QString CurrentName1() const { return FName[1]; }
    // The plate of instrument Index (0 the first, 1 the second).
    void SetCurrent(int Index, const QString& Barcode, const QString& Name);
    // Moves the pane into Panel, filling it.
    void DockInto(QWidget* Panel);

private:
    void ShowCurrent(int Index);

    QString FBarcode[2], FName[2];
    QLabel* FLabels[2];
};

}  // namespace zentrel
