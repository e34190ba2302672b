#pragma once
// The protocol pane's tests: the pane on the test's application database
// (selected in the server list, so DBLabel names it), the plate
// information dialog, the barcode listener, and the message boxes shown.
// Rows go in through the test's own connection.

#include <QStringList>
#include <memory>

#include "../../database/windows/WindowsTestSupport.h"
#include "app/panels/ProtocolPane.h"
#include "platform/Dialogs.h"

namespace zentrel::test {

class TProtocolTest : public TWindowsDbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A user or experiment row; its id.
    int AddUser(const QByteArray& name) { return Insert("user", "name", "'" + name + "'"); }
    int AddExperiment(const QByteArray& name) { return Insert("experiment", "name", "'" + name + "'"); }
    // A plate row; scanned ones carry an image.
    int AddPlate(const QString& barcode, const QString& name, int user, int experiment, bool scanned = false);
    // The pane, made now (after the rows the test needs).
    TProtocol& Pane();
    // The combo texts set as the operator picks them.
    void Pick(const QString& user, const QString& experiment);
    // Types a code as the scanner does: STX, the characters, ETX.
    void Scan(const QString& code);
    int PlateCount() { return Count("plate"); }

    std::unique_ptr<TProtocol> FPane;
    QStringList Messages;

private:
    TDialogHook FHook;
};

}  // namespace zentrel::test
