/*
 * Shows manual pages in one window that is made on first use and kept in State until it is freed.
 * ShowInHelpWindow is the way in: it refuses after a failure or without an engine, otherwise
 * brings the window up and passes the page to NavigateTo. Loads asked for there run one at a time,
 * with LoadFinished starting the one that waits. When the render process fails, the page asked for
 * last goes to the default browser and later calls are refused.
 */
#include "app/help/HelpBrowserVcl.h"

#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <optional>

#include "app/help/ManualHelp.h"
#include "core/services/Syslogger.h"
#include "platform/FormClass.h"

namespace zentrel {

namespace {

// Window turns null by itself when the window is deleted. Failed stays set until StopHelpBrowser
// resets the whole state. Available is empty until the engine has been looked for, which is
// different from false.
struct THelpBrowserState {
    QPointer<THelpWindow> Window;
    bool Failed = false;
    std::optional<bool> Available;
};

THelpBrowserState State;

// n at the screen's dots per inch, as n * dpi / 96 rounded.
int Scaled(int n, const QScreen& screen) {
    const int dpi = qRound(screen.logicalDotsPerInch());
    // Adding half of 96 before the integer division rounds to nearest: 6 at 120 dpi gives (720 +
    // 48) / 96 = 8, where 720 / 96 alone would give 7.
    return (n * dpi + 48) / 96;
}

QString HelperProcess() {
    const QString own = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (!own.isEmpty()) return own;
    return QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess");
}

void FreeHelpWindow() { delete State.Window.data(); }

}  // namespace

THelpWindow::THelpWindow(QWidget* AOwner) : QWidget(AOwner, Qt::Window) {
    SetFormClass(*this, "THelpWindow");
    setWindowTitle(QStringLiteral("User Manual"));
    QScreen& screen = *(AOwner ? AOwner->screen() : QApplication::primaryScreen());
    auto s = [&screen](int n) { return Scaled(n, screen); };
    const QRect work = screen.availableGeometry();
    // The wanted size is cut to the work area less a margin: on a work area of 1366 x 768 at 96
    // dpi the window becomes 1280 x 728. The move that follows needs this final size to centre it.
    resize(std::min(s(1280), work.width() - s(16)), std::min(s(850), work.height() - s(40)));
    move(work.center() - rect().center());

    // Bar has to exist before the BarButton calls, which make their buttons its children.
    Bar = new QWidget(this);
    Bar->setObjectName(QStringLiteral("Bar"));
    Bar->setFixedHeight(s(36));
    // Left edge and width are given for 96 dpi and scaled in BarButton. The buttons have no
    // layout, so a wider one means moving those to its right.
    BackBtn = BarButton(QStringLiteral("<"), QStringLiteral("Back"), 6, 32);
    FwdBtn = BarButton(QStringLiteral(">"), QStringLiteral("Forward"), 42, 32);
    HomeBtn = BarButton(QStringLiteral("Contents"), QStringLiteral("The front page of the manual"), 82, 90);
    ExtBtn = BarButton(QStringLiteral("Open in Browser"), QStringLiteral("Open this page in the default web browser"), 180,
                       130);
    Browser = new QWebEngineView(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Bar);
    layout->addWidget(Browser, 1);

    connect(BackBtn, &QPushButton::clicked, this, [this] { Browser->back(); });
    connect(FwdBtn, &QPushButton::clicked, this, [this] { Browser->forward(); });
    connect(HomeBtn, &QPushButton::clicked, this, [this] {
        if (!FHome.isEmpty()) Browser->load(QUrl(FHome));
    });
    connect(ExtBtn, &QPushButton::clicked, this, [this] { ExtBtnClick(); });
    connect(Browser, &QWebEngineView::urlChanged, this, [this] { UpdateButtons(); });
    connect(Browser, &QWebEngineView::loadFinished, this, [this] { LoadFinished(); });
    connect(Browser, &QWebEngineView::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                if (status == QWebEnginePage::NormalTerminationStatus) return;
                LogIfStarted(QStringLiteral("The help window's web engine failed (status ") + QString::number(status) +
                             QStringLiteral(", code ") + QString::number(code) + u')');
                WebViewFailed();
            });
    UpdateButtons();
}

THelpWindow* THelpWindow::CreateIt(QWidget* AOwner) { return new THelpWindow(AOwner); }

THelpWindow::~THelpWindow() = default;

QPushButton* THelpWindow::BarButton(const QString& caption, const QString& hint, int left, int width) {
    auto s = [this](int n) { return Scaled(n, *screen()); };
    auto* button = new QPushButton(caption, Bar);
    button->setToolTip(hint);
    button->setGeometry(s(left), s(5), s(width), s(26));
    return button;
}

void THelpWindow::NavigateTo(const QString& URL) {
    // The first page after FHome was empty becomes the target of Contents, so the front page
    // should be the first one asked for.
    if (FHome.isEmpty()) FHome = URL;
    FPending = URL;
    if (FLoading)
        FNext = URL;
    else
        Load(URL);
}

// A page asked for while another loads waits for it, so that the first one
// stays in the history (Back returns to it) instead of being replaced.
void THelpWindow::Load(const QString& URL) {
    FLoading = true;
    Browser->load(QUrl(URL));
}

void THelpWindow::LoadFinished() {
    FLoading = false;
    UpdateButtons();
    // FNext is emptied before the load starts; if it kept its value, each finished load would
    // start the same page again.
    if (!FNext.isEmpty()) Load(std::exchange(FNext, QString()));
}

void THelpWindow::closeEvent(QCloseEvent* event) {
    // An accepted close could let Qt delete or end things; ignoring it and hiding keeps the window
    // with its page and history for the next call.
    event->ignore();
    hide();
}

void THelpWindow::UpdateButtons() {
    BackBtn->setEnabled(Browser->history()->canGoBack());
    FwdBtn->setEnabled(Browser->history()->canGoForward());
}

void THelpWindow::ExtBtnClick() {
    const QUrl present = Browser->url();
    // Before a first page has been shown the view's address is empty, and the front page is opened
    // instead.
    OpenInDefaultBrowser(present.isEmpty() ? FHome : present.toString());
}

// The window is freed on the next turn of the event loop, not inside the
// engine's own signal; the page asked for goes to the default browser.
void THelpWindow::WebViewFailed() {
    // Set at once, so that a call arriving before the window is freed is refused and does not use
    // it.
    State.Failed = true;
    // Copied because the window, and FPending with it, is gone by the time the browser is opened.
    const QString pending = FPending;
    hide();
    // The timer's context is the application, not this window, so the call still comes if the
    // window is deleted earlier.
    QTimer::singleShot(0, qApp, [pending] {
        FreeHelpWindow();
        OpenInDefaultBrowser(pending);
    });
}

bool WebViewAvailable() {
    // The answer is kept, so the missing engine is also logged just once.
    if (!State.Available) {
        const bool helper = QFileInfo(HelperProcess()).isExecutable();
        const char* version = qWebEngineChromiumVersion();
        State.Available = helper && version && *version;
        if (!*State.Available) LogIfStarted(QStringLiteral("The help window's web engine is not installed: ") + HelperProcess());
    }
    return *State.Available;
}

bool ShowInHelpWindow(const QString& URL, const QString& Title) {
    if (State.Failed || URL.isEmpty() || !WebViewAvailable()) return false;
    try {
        if (!State.Window) State.Window = THelpWindow::CreateIt(nullptr);
        THelpWindow& w = *State.Window;
        if (w.windowTitle() != Title) {
            w.setWindowTitle(Title);
            // A new title means another manual: with FHome empty, NavigateTo below takes URL as
            // the new front page.
            w.FHome.clear();
        }
        w.show();
        w.raise();
        w.activateWindow();
        w.NavigateTo(URL);
        return true;
    } catch (const std::exception& e) {
        LogIfStarted(QStringLiteral("The help window failed: ") + QString::fromLocal8Bit(e.what()));
        State.Failed = true;
        FreeHelpWindow();
        return false;
    }
}

THelpWindow* HelpWindow() { return State.Window.data(); }

bool HelpWindowFailed() { return State.Failed; }

void StartHelpBrowser() {
    // The variable has to be in the environment before the web engine starts. One that is set
    // already, to whatever value, is left as it is.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        LogIfStarted(QStringLiteral("Running as root: the help window's web engine runs without its sandbox"));
    }
    SetHelpWindow(ShowInHelpWindow);
}

void StopHelpBrowser() {
    // Unhooked first, so that the manual help cannot make a new window after this one is freed.
    SetHelpWindow({});
    FreeHelpWindow();
    State = THelpBrowserState();
}

}  // namespace zentrel
