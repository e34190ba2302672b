#pragma once
// The help window: the user manual in a web view (Qt WebEngine) with Back,
// Forward, Contents and Open in Browser. Closing hides it. When the web
// engine is missing or fails, the window is given up for the rest of the run
// and pages go to the default browser.
//
// StartHelpBrowser makes the window the manual help's (SetHelpWindow);
// StopHelpBrowser frees it at module end. The web engine's sandbox cannot
// run as root: there it is switched off before the first window (and logged).
// Main thread only.

#include <QString>
#include <QWidget>

class QPushButton;
class QWebEngineView;

namespace zentrel {

class THelpWindow : public QWidget {
public:
    static THelpWindow* CreateIt(QWidget* AOwner);
    ~THelpWindow() override;

    void NavigateTo(const QString& URL);

    QWidget* Bar;
    QPushButton* BackBtn;
    QPushButton* FwdBtn;
    QPushButton* HomeBtn;
    QPushButton* ExtBtn;
    QWebEngineView* Browser;
    QString FHome;
    QString FPending;

private:
    bool FLoading = false;
    QString FNext;  // asked for while a page loads

protected:
    explicit THelpWindow(QWidget* AOwner);
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* BarButton(const QString& caption, const QString& hint, int left, int width);
    void Load(const QString& URL);
    void LoadFinished();
    void UpdateButtons();
    void ExtBtnClick();
    void WebViewFailed();
};

// Shows URL in the help window under Title; False when the window cannot be
// used (the engine missing or failed before, or an empty URL).
bool ShowInHelpWindow(const QString& URL, const QString& Title);
// Whether the web engine can run: its helper process is installed and it
// tells its version. Asked once a run.
bool WebViewAvailable();
// The window, or null.
THelpWindow* HelpWindow();
// Whether the web engine failed in this run.
bool HelpWindowFailed();

void StartHelpBrowser();
void StopHelpBrowser();

}  // namespace zentrel
