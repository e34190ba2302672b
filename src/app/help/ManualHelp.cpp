/*
 * Finds the help page for a control and shows it. HelpTopicFor looks up a topic in the registry,
 * ResolveTopicPage turns it into a file and an anchor, and ShowManualTopic makes the address and
 * offers it to the help window, then to the default browser. The window is reached only through
 * the function given to SetHelpWindow, so this code works without one. AppName must be registered
 * before a manual can be found.
 */
#include "app/help/ManualHelp.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <memory>

#include "app/help/SorvelManualServer.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/Syslogger.h"
#include "platform/Dialogs.h"
#include "platform/FormClass.h"

namespace zentrel {

namespace {

// Topics has lower-case keys. HelpWindowShown tells whether the window has accepted the front page
// since this registry was made.
struct TManualRegistry {
    QString AppName;
    QString ManualTitle;
    QString SiteFolder;
    QHash<QString, QString> Topics;
    bool HelpWindowShown = false;
};

std::unique_ptr<TManualRegistry> Registry;
THelpWindowShow HelpWindow;

bool ShowInHelpWindow(const QString& URL, const QString& Title) { return HelpWindow && HelpWindow(URL, Title); }

void SystemBrowser(const QString& URL) {
    if (!QDesktopServices::openUrl(QUrl(URL))) LogIfStarted(QStringLiteral("The default browser did not open ") + URL);
}

TDefaultBrowser& DefaultBrowser() {
    // Handed out by reference, so that SetDefaultBrowser can replace the function in place.
    static TDefaultBrowser browser = SystemBrowser;
    return browser;
}

TManualRegistry& TheRegistry() {
    // Made on demand, so registering works without StartManualHelp; but a later StartManualHelp
    // puts an empty registry in its place and drops what was registered.
    if (!Registry) Registry = std::make_unique<TManualRegistry>();
    return *Registry;
}

QString Lookup(const QString& key) { return TheRegistry().Topics.value(key.toLower()); }

// The form a control belongs to: its nearest ancestor that carries a class
// name, when that is a window (controls of a frame belong to the frame).
const QWidget* OwnerForm(const QWidget* control) {
    for (const QWidget* w = control->parentWidget(); w; w = w->parentWidget())
        if (!FormClass(*w).isEmpty()) return w->isWindow() ? w : nullptr;
    return nullptr;
}

QString TopicOfControl(const QWidget* control) {
    const QWidget* owner = OwnerForm(control);
    if (owner && !control->objectName().isEmpty()) {
        // The entry for this one control on its form, "FormClass.ObjectName", goes before the
        // entry for the control's own class.
        const QString topic = Lookup(FormClass(*owner) + u'.' + control->objectName());
        if (!topic.isEmpty()) return topic;
    }
    const QString own = FormClass(*control);
    return own.isEmpty() ? QString() : Lookup(own);
}

}  // namespace

void StartManualHelp() { Registry = std::make_unique<TManualRegistry>(); }

void StopManualHelp() {
    Registry.reset();
    FreeManualServer();
}

void RegisterManual(const QString& AppName, const QString& Title, const QString& SiteFolder) {
    TManualRegistry& r = TheRegistry();
    r.AppName = AppName;
    r.ManualTitle = Title;
    r.SiteFolder = SiteFolder;
}

QString ManualAppName() { return TheRegistry().AppName; }

void RegisterHelpTopic(const QString& Key, const QString& Page) { TheRegistry().Topics.insert(Key.toLower(), Page); }

QString HelpTopicFor(const QWidget* Control) {
    // The nearest widget with a topic wins, so a button without one gets that of its panel or
    // form. A null control gives the empty topic, which leads to the front page.
    for (const QWidget* w = Control; w; w = w->parentWidget()) {
        const QString topic = TopicOfControl(w);
        if (!topic.isEmpty()) return topic;
    }
    return QString();
}

QString FindManualRoot() {
    const TManualRegistry& r = TheRegistry();
    if (r.AppName.isEmpty()) return QString();
    // The order is the preference: the shared documents folder goes before the site folder. Both
    // end in a slash because callers append the page name directly; cleanPath removes it, so it is
    // added again.
    QStringList folders{SharedDocsPath() + r.AppName + QStringLiteral("/Manual/")};
    if (!r.SiteFolder.isEmpty())
        folders << QDir::cleanPath(ExePath() + QStringLiteral("../../") + r.SiteFolder + QStringLiteral("/site")) + u'/';
    for (const QString& folder : folders)
        if (QFileInfo::exists(folder + QStringLiteral("index.html"))) return folder;
    return QString();
}

TTopicPage ResolveTopicPage(const QString& Topic, const QString& Root) {
    TTopicPage result{QStringLiteral("index.html"), QString()};
    if (Topic.isEmpty()) return result;
    const qsizetype hash = Topic.indexOf(u'#');
    const QString path = hash < 0 ? Topic : Topic.left(hash);
    // With "setup/plates#wells" the file looked for is "setup/plates.html" and the anchor is
    // "#wells". If there is no such file, the front page stays and the anchor is dropped.
    if (QFileInfo(Root + path + QStringLiteral(".html")).isFile()) {
        result.Page = path + QStringLiteral(".html");
        if (hash >= 0) result.Anchor = Topic.mid(hash);
    }
    return result;
}

QString ManualPageURL(const QString& Page, const QString& Root) {
    // The answer depends on the server's state at this moment, so the server has to be started
    // before addresses are made.
    if (ManualServerRunning()) return ManualServerURL(Page);
    return QUrl::fromLocalFile(Root + Page).toString();
}

void ShowManualTopic(const QString& Topic) {
    TManualRegistry& r = TheRegistry();
    const QString root = FindManualRoot();
    if (root.isEmpty()) {
        ShowMessage(QStringLiteral("The user manual was not found. It is installed in\r\n") + SharedDocsPath() +
                    r.AppName + QStringLiteral("/Manual"));
        return;
    }
    const TTopicPage page = ResolveTopicPage(Topic, root);
    // A failed start is only logged: ManualPageURL then gives a file address.
    if (!StartManualServer(root)) LogIfStarted(QStringLiteral("The manual server did not start on ") + root);
    // The anchor is added to the finished address, since fromLocalFile would take its '#' as part
    // of the file name and escape it.
    const QString address = ManualPageURL(page.Page, root) + page.Anchor;
    if (!r.HelpWindowShown) {
        // The front page goes first, so that the window takes it as its Contents page and Back can
        // return to it from the topic.
        r.HelpWindowShown = ShowInHelpWindow(ManualPageURL(QStringLiteral("index.html"), root), r.ManualTitle);
        if (r.HelpWindowShown && page.Page == QStringLiteral("index.html")) return;
    }
    // Reached with the flag set even if the window has failed since; its refusal then leads to the
    // default browser.
    if (r.HelpWindowShown && ShowInHelpWindow(address, r.ManualTitle)) return;
    OpenInDefaultBrowser(address);
}

void ShowHelpFor(const QWidget* Control) { ShowManualTopic(HelpTopicFor(Control)); }

void SetHelpWindow(THelpWindowShow show) { HelpWindow = std::move(show); }

void OpenInDefaultBrowser(const QString& URL) {
    if (!URL.isEmpty()) DefaultBrowser()(URL);
}

// Returns the function used until now, so that a caller can put it back later.
TDefaultBrowser SetDefaultBrowser(TDefaultBrowser browser) { return std::exchange(DefaultBrowser(), std::move(browser)); }

}  // namespace zentrel
