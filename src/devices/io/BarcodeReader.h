#pragma once
// TBarcode, the barcode listener. The scanner is a keyboard wedge: it types
// each code as keystrokes framed by STX (2) and ETX (3). The listener is an
// event filter of the application that looks at every key press whose text is
// one character, takes the characters of a code out of the keyboard stream
// (the focused widget never sees them) and, at the ETX, hands the code to
// every subscriber with a handler, in the order they subscribed, and posts
// WM_BARCODE (wParam 0, lParam 0) to the active top-level window
// (ActiveWindowHandle). Key presses with a longer text pass untouched.
//
// A code is collected for less than 6 whole seconds after its STX, measured
// on the listener's clock (injectable; the default is Now): a character that
// comes later ends the collecting and is typed as usual, the partial code
// staying in Code until the next STX. A second STX starts the code afresh.
//
// StartBarcodeReader makes the program-wide listener after the application
// object and registers it as the BarcodeSource; StopBarcodeReader frees it.
// Subscribers that outlive the listener are told (Owner becomes null).
// Main thread only.

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "core/services/BarcodeSource.h"
#include "platform/DateTime.h"

namespace zentrel {

class TBarcode;

// The program-wide listener, or nullptr while it is not started.
TBarcode* Barcode();
void StartBarcodeReader();
void StopBarcodeReader();

class TBarcode : public QObject, public TBarcodeSource {
public:
    using TBarcodeProc = std::function<void(const QString& Code)>;
    using TClock = std::function<TDateTime()>;

    // A subscriber: joins its owner's Events when made, leaves when freed.
    class TBarcodeEvent {
    public:
        explicit TBarcodeEvent(TBarcode* owner = Barcode());
        ~TBarcodeEvent();
        TBarcodeEvent(const TBarcodeEvent&) = delete;
        TBarcodeEvent& operator=(const TBarcodeEvent&) = delete;

        TBarcode* Owner;
        TBarcodeProc OnBarcode;
    };

    static constexpr QChar STX = QChar(2);
    static constexpr QChar ETX = QChar(3);
    static constexpr int CodeSeconds = 6;

    // Installs itself as an event filter of the application when one exists.
    explicit TBarcode(TClock clock = {});
    ~TBarcode() override;

    // The listener's rule for one typed character; true when the character
    // is taken out of the keyboard stream.
    bool TakeChar(QChar c);

    QString LastCode() const override { return Code; }

    bool StartText = false;    // a code is being collected
    TDateTime BarcodeTime = 0; // when its STX came
    QList<TBarcodeEvent*> Events;
    QString Code;              // the last complete code or the one being collected

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool WithinCodeTime() const;
    void Deliver();

    TClock FClock;
};

}  // namespace zentrel
