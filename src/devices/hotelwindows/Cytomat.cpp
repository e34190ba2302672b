#include "devices/hotelwindows/Cytomat.h"

#include <pthread.h>

#include <QApplication>
#include <QWindow>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <cmath>
#include <limits>

#include "core/services/ErrorMessages.h"
#include "core/text/FileHelpers.h"
#include "database/servers/Servers.h"
#include "database/constants/Constants1.h"
#include "devices/hotel/CytomatProtocol.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/FormClass.h"

namespace zentrel {

namespace {
constexpr int kTerminalLines = 101;
constexpr qint64 kSilenceMs = 10000;
constexpr qint64 kReadingLifetimeMs = 30000;
}  // namespace

qint64 StackBytesInUse() {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
    void* base = nullptr;
    size_t size = 0;
    pthread_attr_getstack(&attr, &base, &size);
    pthread_attr_destroy(&attr);
    const char here = 0;
    return qint64(static_cast<const char*>(base) + size - &here);
}

TCytomat::TCytomat(TCytomatOptions options, QWidget* parent)
    : QWidget(parent, Qt::Window), OwnerHandle(options.OwnerHandle), FClock(std::move(options.Clock)),
      fActualTemperature(std::numeric_limits<double>::quiet_NaN()), FTimersEnabled(options.StartTimers) {
    SetFormClass(*this, "TCytomat");
    setObjectName(QStringLiteral("Cytomat"));
    setWindowTitle(QStringLiteral("Cytomat"));
    CytomatIniFile = std::make_unique<TIniFile>(
        options.IniFileName.isEmpty() ? CytomatIniFileName() : options.IniFileName);
    FormCreate();
    if (options.StartTimers) StatusTimer->start();
}

TCytomat::~TCytomat() { FormDestroy(); }

QDateTime TCytomat::Now() const { return FClock ? FClock() : QDateTime::currentDateTime(); }

void TCytomat::FormCreate() {
    Port.OnReply = [this](const QString& rep) { PortReply(rep); };
    Port.OnLost = [this](const QString& cause) { LineLost(cause); };
    CreateBays();
    BuildPanel();
    SchedulerTimer = new QTimer(this);
    SchedulerTimer->setInterval(1000);
    connect(SchedulerTimer, &QTimer::timeout, this, [this] { SchedulerTimerTimer(); });

    const QSignalBlocker quiet(PortBox);
    PortBox->addItems(ListComPorts());
    const QString name =
        CytomatIniFile->ReadString(CytomatSettings, QStringLiteral("Port"), QStringLiteral("COM1"));
    PortBox->setCurrentIndex(PortBox->findText(name));
    if (PortBox->currentIndex() >= 0) {
        try {
            Port.OpenPort(name);
            FLastHeard = Now();
            SendNow(QStringLiteral("rs:be"), true);
        } catch (const Exception& e) {
            ShowWarning(QStringLiteral("Cytomat: %1").arg(e.Message()));
        }
    }
    OpenButton->setEnabled(!Port.Connected());
    StatusTimer = new QTimer(this);
    StatusTimer->setInterval(1000);
    connect(StatusTimer, &QTimer::timeout, this, [this] { StatusTimerTimer(); });
    SetDuplicateMode(TDuplicateMode::dmMoveUp);
    ShowFooter();
    LoadSettings();
    Servers().AddLabel(DatabaseLabel);
    CheckBarcodeDB();
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, this,
            [this] { WindowActivated(QApplication::activeWindow()); });
    if (fRunning) show();
}

void TCytomat::FormDestroy() {
    // No focus change may reach the bays while they are being freed.
    qApp->removeEventFilter(this);
    disconnect(qApp, nullptr, this, nullptr);
    Servers().RemoveLabel(DatabaseLabel);
    SaveSchedule(*CytomatIniFile);
    Port.OnReply = nullptr;
    Port.OnLost = nullptr;
    Port.ClosePort();
}

void TCytomat::SetPlateIsOut(bool value) {
    fPlateIsOut = value;
    CytomatIniFile->WriteBool(CytomatSettings, QStringLiteral("PlateIsOut"), value);
    PlateOutButton->setVisible(value);
}

void TCytomat::SetCurrentPlate(int value) {
    fCurrentPlate = value;
    CytomatIniFile->WriteInteger(CytomatSettings, QStringLiteral("CurrentPlate"), value);
}

void TCytomat::SendCommand(const QString& Command, bool Show, unsigned Message, WPARAM Obj,
                           HWND SenderHandle) {
    if (CommandQueue.IndexOfCommand(Command) >= 0) return;
    CommandQueue.append(TCytomatCommand{Command, Message, Obj, false, Show, SenderHandle});
    ShowQueue();
}

void TCytomat::SendNow(const QString& Command, bool Show) {
    TimerCounter = 3;
    LastCommand = Command;
    if (Show) AddTerminalLine(Command);
    if (Port.Connected()) Port.Send(Command);
}

void TCytomat::UnloadPlate(int Bay, HWND SenderHandle) {
    if (Bay >= 1 && Bay <= int(Plates.size())) this->Bay(Bay)->SetState(this->Bay(Bay)->State() | psRunning);
    SendCommand(BayCommand(QStringLiteral("mv:st "), Bay), true, WM_PLATEUNLOADED, Bay, SenderHandle);
}

void TCytomat::LoadPlate(int Bay, HWND SenderHandle) {
    if (Bay <= 0) return;
    SetPlateIsOut(true);
    SendCommand(BayCommand(QStringLiteral("mv:ts "), Bay), true, WM_PLATELOADED, Bay, SenderHandle);
}

bool TCytomat::RemoteSetPointActive() const {
    return RemoteSetPointBox->isChecked() && !std::isnan(fSetPoint) &&
           !std::isnan(fActualTemperature) && fTemperatureTime.isValid() &&
           fTemperatureTime.msecsTo(Now()) < kReadingLifetimeMs;
}

void TCytomat::AddTerminalLine(const QString& line) {
    Terminal->addItem(line);
    while (Terminal->count() > kTerminalLines) delete Terminal->takeItem(0);
}

void TCytomat::ShowQueue() {
    QueueList->clear();
    for (const TCytomatCommand& c : CommandQueue) QueueList->addItem(c.Command);
}

void TCytomat::StatusTimerTimer() {
    if (OnTemperature) OnTemperature();
    CheckSilence();
    if (TimerCounter > 0) {
        --TimerCounter;
        return;
    }
    if (NoTableSensorBox->isChecked()) SendCommand(QStringLiteral("sb:cp 000"), false, 0, 0, 0);
    SendCommand(QStringLiteral("ch:it"), false, 0, 0, 0);
    SendNow(QStringLiteral("ch:bs"), false);
}

// A hotel that answers nothing for ten seconds while its port is open is
// reported once; its next reply is logged as recovery.
void TCytomat::CheckSilence() {
    if (!Port.Connected() || FSilenceReported || !FLastHeard.isValid()) return;
    if (FLastHeard.msecsTo(Now()) < kSilenceMs) return;
    FSilenceReported = true;
    const QString text = QStringLiteral("Cytomat: no reply on %1").arg(Port.PortName());
    ErrorLabel->setText(text);
    ShowError(text);
}

void TCytomat::LineLost(const QString& cause) {
    const QString text = QStringLiteral("Cytomat: line %1 lost: %2").arg(Port.PortName(), cause);
    ErrorLabel->setText(text);
    ShowError(text);
    OpenButton->setEnabled(true);
}

void TCytomat::PortReply(const QString& rep) {
    TimerCounter = 0;
    FLastHeard = Now();
    if (FSilenceReported) {
        FSilenceReported = false;
        ShowInfo(QStringLiteral("Cytomat: replies again on %1").arg(Port.PortName()));
    }
    if (IsQueueReply(rep, LastCommand))
        QueueReply(rep);
    else
        TerminalReply(rep);
}

void TCytomat::TerminalReply(const QString& line) {
    AddTerminalLine(line);
    const QString kind = ReplyKind(line);
    if (kind == u"er") {
        CommandFailed(CytomatCodeText(TCytomatCodeTable::ctCommandError, ReplyCode(line)));
    } else if (kind == u"be") {
        ErrorLabel->setText(CytomatCodeText(TCytomatCodeTable::ctError, ReplyCode(line)));
    } else if (kind == u"bw") {
        WarningLabel->setText(CytomatCodeText(TCytomatCodeTable::ctWarning, ReplyCode(line)));
    } else if (kind == u"ok" && TransferAwaitingAnswer()) {
        CommandQueue.first().Accepted = true;
    }
    LastCommand.clear();
}

// The hotel answers each line in the order received, and while a transfer
// is at the queue's head nothing but status polls goes out through the
// queue: the first answer other than a status or temperature after the
// transfer was sent is the transfer's own. LastCommand cannot tell it: a
// late status reply to a poll sent before the transfer clears it.
bool TCytomat::TransferAwaitingAnswer() const {
    return !CommandQueue.isEmpty() && CommandQueue.first().Sent && !CommandQueue.first().Accepted;
}

// A failed transfer leaves the queue's head without a completion message, so
// the asking window never takes a plate that did not move for a moved one.
void TCytomat::CommandFailed(const QString& text) {
    ErrorLabel->setText(text);
    const QString err = QStringLiteral("Cytomat: ") + text;
    ShowError(err);
    if (TransferAwaitingAnswer()) {
        CommandQueue.removeFirst();
        ShowQueue();
        if (OnError) OnError(err);
    }
}

void TCytomat::QueueReply(const QString& line) {
    LastCommand.clear();
    const QString kind = ReplyKind(line);
    if (kind == u"bs") StatusReply(line);
    if (kind == u"it") TemperatureReply(line);
    AdvanceQueue();
}

void TCytomat::StatusReply(const QString& line) {
    const std::optional<uint8_t> status = ParseStatusByte(line);
    if (!status) {
        ShowWarning(QStringLiteral("Cytomat: status reply without a hexadecimal code: \"%1\"").arg(line));
        return;
    }
    Status = *status;
    ShowLamps();
    const bool error = Status & csError;
    if (error && !FErrorLampRed && OnError) OnError(QStringLiteral("Cytomat Error"));
    FErrorLampRed = error;
}

void TCytomat::TemperatureReply(const QString& line) {
    const std::optional<TTemperatureReply> reply = ParseTemperatureReply(line);
    if (reply) {
        static const QString spinner = QStringLiteral("|/-\\");
        TemperatureLabel->setText(QStringLiteral("%1 Temperature: Setpoint %2 Actual %3 stack:%4")
                                      .arg(spinner[SpinnerCounter % 4])
                                      .arg(reply->SetPointText, reply->ActualText)
                                      .arg(StackBytesInUse()));
        fActualTemperature = reply->Actual.value_or(std::numeric_limits<double>::quiet_NaN());
        if (reply->Actual) fTemperatureTime = Now();
    }
    ++SpinnerCounter;
}

// One command at a time: a transfer stays at the head until a status shows
// the hotel ready and no longer busy; the next goes when it is idle and
// error-free. Only a status that the hotel gave after taking the transfer on
// counts: when polls wait longer than the poll's three skipped ticks, two
// are out at once, and the answer to the earlier one, given before the
// hotel read the transfer, shows it idle. Taken for the transfer's end, it
// would let the instrument move under a plate still on its way and send the
// next transfer to a busy hotel.
void TCytomat::AdvanceQueue() {
    if (TransferAwaitingAnswer() && (Status & csBusy)) CommandQueue.first().Accepted = true;
    const bool ready = (Status & csReady) && !(Status & csBusy);
    if (ready && !CommandQueue.isEmpty() && CommandQueue.first().Sent && CommandQueue.first().Accepted &&
        CommandQueue.first().Handle) {
        const TCytomatCommand done = CommandQueue.takeFirst();
        PostMessage(done.Handle, done.Message, done.Obj, 0);
    }
    if (!(Status & (csBusy | csError)) && !CommandQueue.isEmpty() && !CommandQueue.first().Sent) {
        TCytomatCommand& head = CommandQueue.first();
        SendNow(head.Command, head.Show);
        if (head.Handle)
            head.Sent = true;
        else
            CommandQueue.removeFirst();
    }
    ShowQueue();
}

void TCytomat::PortBoxChange() {
    const QString name = PortBox->currentText();
    CytomatIniFile->WriteString(CytomatSettings, QStringLiteral("Port"), name);
    if (name != Port.PortName() || !Port.Connected()) {
        Port.ClosePort();
        OpenButton->setEnabled(true);
    }
}

void TCytomat::OpenButtonClick() {
    try {
        Port.OpenPort(PortBox->currentText());
        FLastHeard = Now();
        FSilenceReported = false;
        OpenButton->setEnabled(false);
    } catch (const Exception& e) {
        ShowWarning(QStringLiteral("Cytomat: %1").arg(e.Message()));
        MessageDlg(QStringLiteral("Cannot open port"), TMsgDlgType::mtError, mbOK);
    }
}

void TCytomat::PlateOutButtonClick() {
    if (MessageDlg(QStringLiteral("Click yes if Velmar device has no plate inside. Are you sure?"),
                   TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes)
        SetPlateIsOut(false);
}

void TCytomat::SendButtonClick() { SendNow(CommandEdit->text(), true); }

void TCytomat::SetPointChange() {
    const std::optional<double> value = ParseDecimal(SetPointEdit->text());
    fSetPoint = value.value_or(std::numeric_limits<double>::quiet_NaN());
    MarkBox(SetPointEdit, value.has_value());
    if (value && !ProgrammaticChange)
        CytomatIniFile->WriteString(CytomatSettings, QStringLiteral("TempSetPoint"), SetPointEdit->text());
}

// A whole number within lo .. hi goes into field and, typed by the operator,
// into the settings; any other text marks the box and leaves field as it was.
void TCytomat::WholeNumberChange(QLineEdit* box, int lo, int hi, int& field, const QString& key) {
    const std::optional<double> value = ParseDecimal(box->text());
    const bool valid = value && *value == std::floor(*value) && *value >= lo && *value <= hi;
    if (valid) field = int(*value);
    MarkBox(box, valid);
    if (valid && !ProgrammaticChange) CytomatIniFile->WriteInteger(CytomatSettings, key, field);
}

void TCytomat::CycleChange() { WholeNumberChange(CycleEdit, 10, 3600, fCycleSeconds, QStringLiteral("CycleTime")); }

void TCytomat::DutyChange() { WholeNumberChange(DutyEdit, 25, 100, fDutyPercent, QStringLiteral("DutyCycle")); }

}  // namespace zentrel
