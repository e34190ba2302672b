#pragma once
// The user manual's help: a registry of topics (a form's class name, or the
// class name, a point and a control's object name, mapped to a page of the
// manual such as "scanning/reviewing#the-large-image"), F1 over any control,
// and the opening of a topic's page in the help window, or in the default
// browser when the help window cannot be used. Pages come from the manual
// server while it runs, else as file addresses.
//
// The registry is made by StartManualHelp and freed by StopManualHelp, in the
// program's module order; everything runs on the main thread.

#include <QString>
#include <functional>

class QWidget;

namespace zentrel {

void StartManualHelp();
void StopManualHelp();

void RegisterManual(const QString& AppName, const QString& Title, const QString& SiteFolder);
// The AppName registered, empty before RegisterManual.
QString ManualAppName();
// Page is stored under Key in lower case, replacing an earlier entry.
void RegisterHelpTopic(const QString& Key, const QString& Page);
// Once a run: F1 (no Shift, Ctrl or Alt; not a held key's repeat) anywhere
// opens the topic of the control under the mouse, and no control sees it.
void InstallHelpHook();

// The topic of a control: from the control up its parents, the key of its
// form's class name and its object name, then its own class name; the first
// registered one counts. Empty (the start page) when none is.
QString HelpTopicFor(const QWidget* Control);
// The control under the mouse pointer (disabled ones too) unless a modal
// window is active and the control is not on it; else the focused control,
// else the active window.
QWidget* ControlUnderMouse();

// The installed manual's folder, with a closing "/": "<SharedDocsPath>
// <AppName>/Manual/", else the built site beside the development tree
// ("<ExePath>../../<SiteFolder>/site/"); the first holding "index.html".
// Empty when there is none or no manual is registered.
QString FindManualRoot();

struct TTopicPage {
    QString Page;    // a file of the site, "index.html" when the topic has none
    QString Anchor;  // "#..." or empty
};
TTopicPage ResolveTopicPage(const QString& Topic, const QString& Root);
// The address of a page: the manual server's while it runs, else its file
// address under Root.
QString ManualPageURL(const QString& Page, const QString& Root);

// Opens a topic's page ("" for the start page). The first request of a run
// shows the start page in the help window before the page, so that Back
// returns to it.
void ShowManualTopic(const QString& Topic);
void ShowHelpFor(const QWidget* Control);

// How an address is shown in the help window (False: the window cannot be
// used). The help window's module sets it (HelpBrowserVcl.h); without it
// every page goes to the default browser.
using THelpWindowShow = std::function<bool(const QString& URL, const QString& Title)>;
void SetHelpWindow(THelpWindowShow show);

// The system's default handler for URL; an empty URL does nothing. Tests
// put their own browser in its place; the previous one is returned.
void OpenInDefaultBrowser(const QString& URL);
using TDefaultBrowser = std::function<void(const QString& URL)>;
TDefaultBrowser SetDefaultBrowser(TDefaultBrowser browser);

}  // namespace zentrel
