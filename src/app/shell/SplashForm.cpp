#include "app/shell/SplashForm.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

#include "platform/FormClass.h"

// The picture lives in this static library's resources, which a program
// linking it must register by name.
static void InitShellResources() { Q_INIT_RESOURCE(shell); }

namespace zentrel {

namespace {

// The hidden main window's set-up may free the splash itself.
QPointer<TSplashForm>& Splash() {
    static QPointer<TSplashForm> splash;
    return splash;
}

}  // namespace

TSplashForm::TSplashForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    SetFormClass(*this, "TSplashForm");
    Image = new QLabel(this);
    Label1 = new QLabel(QString::fromLatin1(SplashStartingText), this);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(21);
    Label1->setFont(font);
    Label1->setStyleSheet(QStringLiteral("color: #ff0000; background: transparent;"));
    FormCreate();
}

// The form takes the size of its picture; the text sits near its foot.
void TSplashForm::FormCreate() {
    InitShellResources();
    const QPixmap picture(QStringLiteral(":/shell/splash.png"));
    Image->setPixmap(picture);
    Image->setGeometry(0, 0, picture.width(), picture.height());
    setFixedSize(picture.size());
    Label1->setGeometry(24, picture.height() - 60, picture.width() - 48, 32);
    if (const QScreen* screen = QApplication::primaryScreen()) {
        QRect frame = rect();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void ShowSplash(bool noDeviceMode) {
    FreeSplash();
    auto& splash = Splash();
    splash = new TSplashForm();
    if (noDeviceMode) splash->Label1->setText(QString::fromLatin1(SplashNoDeviceText));
    splash->show();
    splash->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

TSplashForm* SplashForm() { return Splash().data(); }

void FreeSplash() { delete Splash().data(); }

}  // namespace zentrel
