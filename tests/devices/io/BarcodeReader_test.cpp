/*
 * Tests a listener that collects typed characters between STX and ETX into a barcode. A finished
 * code goes to the subscribers in list order and as a WM_BARCODE message to the active window,
 * while its characters are kept from the focused edit. Characters outside a frame, or later than
 * the code time, reach the edit as usual. Some tests send key events to the focused edit, some go
 * through the window system and some call TakeChar directly. The clock is a plain number of
 * seconds set by the test.
 */
#include "devices/io/BarcodeReader.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "TestSupport.h"
#include "platform/WindowHandles.h"

namespace zentrel {
namespace {

// A line edit that records the key texts that reach it.
class TKeyRecorder : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Keeps control characters too, which the edit's own text does not, so it shows whether an STX
    // or ETX got through.
    QString Keys;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        Keys += event->text();
        QLineEdit::keyPressEvent(event);
    }
};

// An active top-level window with a focused edit and a message handle that
// counts WM_BARCODE; the listener's clock is `seconds` after a fixed moment.
class BarcodeListener : public ::testing::Test {
protected:
    double seconds = 0;
    // The clock value is in days, hence the division by 86400 seconds a day.
    TBarcode listener{[this] { return EncodeDate(2026, 5, 4) + seconds / 86400.0; }};
    QWidget window;
    TKeyRecorder* edit = new TKeyRecorder(&window);
    int barcodeMessages = 0;
    // Declared after the window it is attached to, so it is destroyed first.
    std::unique_ptr<TMessageWindow> messages;

    void SetUp() override {
        messages = std::make_unique<TMessageWindow>(
            [this](unsigned msg, WPARAM w, LPARAM l) {
                // Only a message with both parameters zero counts, so one with other contents
                // fails the tests as a missing message.
                if (msg == WM_BARCODE && w == 0 && l == 0) ++barcodeMessages;
                return LRESULT(0);
            },
            &window);
        (new QVBoxLayout(&window))->addWidget(edit);
        window.show();
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        // Codes are posted to the active window's handle. If that were another one, the counts
        // below would say nothing.
        ASSERT_EQ(ActiveWindowHandle(), messages->Handle());
    }

    // Sends press events straight to the widget with focus, one character each, and returns when
    // they are handled. Control characters go the same way as letters.
    void Type(const QString& keys) {
        for (QChar c : keys) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(QApplication::focusWidget(), &press);
        }
    }

    // The messages posted so far, once they arrived.
    int BarcodeMessages() {
        QCoreApplication::processEvents();
        return barcodeMessages;
    }
};

TEST_F(BarcodeListener, FramedCodeGoesToEverySubscriberInOrderAndToTheActiveWindow) {
    QStringList calls;
    // The subscriber in the middle has no handler; it must be passed over without stopping
    // delivery to the one after it.
    TBarcode::TBarcodeEvent first(&listener), silent(&listener), second(&listener);
    first.OnBarcode = [&](const QString& code) { calls << "first " + code; };
    second.OnBarcode = [&](const QString& code) { calls << "second " + code; };
    Type("\x02");
    seconds = 0.4;
    Type("AB");
    seconds = 0.9;
    Type("\x03");
    EXPECT_EQ(calls, QStringList({"first AB", "second AB"}));
    EXPECT_EQ(BarcodeMessages(), 1);
    EXPECT_EQ(listener.Code, "AB");
    EXPECT_FALSE(listener.StartText);
    EXPECT_TRUE(edit->Keys.isEmpty());
    EXPECT_TRUE(edit->text().isEmpty());
}

// Through the window system, as a scanner's keys come: the window sees each
// key before the focused edit does.
TEST_F(BarcodeListener, KeysFromTheWindowSystemReachTheEditOnlyOutsideACode) {
    // Events from the window system go to the active window, so activation has to be complete
    // before the first key.
    window.windowHandle()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.windowHandle()));
    const auto key = [&](const QString& text) {
        // A click is a press and a release. The code "AB" below shows that the release does not
        // add the character a second time.
        QTest::sendKeyEvent(QTest::Click, window.windowHandle(), Qt::Key_unknown, text, Qt::NoModifier);
    };
    for (const char* text : {"x", "\x02", "A", "B", "\x03", "y"}) key(QString(text));
    EXPECT_EQ(edit->text(), "xy");
    EXPECT_EQ(listener.Code, "AB");
    EXPECT_EQ(BarcodeMessages(), 1);
}

TEST_F(BarcodeListener, ACharacterAfterTheCodeTimeIsTypedAndNoCodeComes) {
    int delivered = 0;
    TBarcode::TBarcodeEvent subscriber(&listener);
    subscriber.OnBarcode = [&](const QString&) { ++delivered; };
    // The literal is split because a hexadecimal escape takes in every hex digit that follows;
    // "\x02C" would be one character.
    Type("\x02" "C");
    seconds = 7;
    Type("A");
    EXPECT_EQ(edit->text(), "A");
    EXPECT_FALSE(listener.StartText);
    EXPECT_EQ(listener.Code, "C");  // the partial code stays until the next STX
    // The late character has ended the frame, so this ETX closes nothing.
    Type("\x03");
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(BarcodeMessages(), 0);
}

// The time since STX counts in whole seconds: 5.999 s is still 5 and collects, 6.0 s is 6 and does
// not.
TEST_F(BarcodeListener, TheCodeTimeEndsAtSixWholeSeconds) {
    const struct {
        double at;
        bool collects;
    } cases[] = {{0, true}, {5.0, true}, {5.9, true}, {5.999, true}, {6.0, false}, {6.5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        edit->clear();
        // Every row starts again at 100 s with a new STX, which restarts the time, so rows do not
        // affect each other.
        seconds = 100;
        Type("\x02");
        seconds = 100 + c.at;
        Type("A");
        EXPECT_EQ(listener.StartText, c.collects);
        EXPECT_EQ(edit->text(), c.collects ? "" : "A");
    }
}

TEST_F(BarcodeListener, EtxWithoutStxIsPassedOn) {
    Type("x\x03y");
    EXPECT_EQ(edit->Keys, "x\x03y");
    EXPECT_EQ(edit->text(), "xy");  // the edit itself does not insert control characters
    EXPECT_EQ(BarcodeMessages(), 0);
}

// The second STX throws away "12" and is itself kept from the edit like the rest of the frame.
TEST_F(BarcodeListener, ASecondStxRestartsTheCode) {
    QString got;
    TBarcode::TBarcodeEvent subscriber(&listener);
    subscriber.OnBarcode = [&](const QString& code) { got = code; };
    Type("\x02" "12\x02" "34\x03");
    EXPECT_EQ(got, "34");
    EXPECT_TRUE(edit->Keys.isEmpty());
}

// Such a key text goes to the edit even in the middle of a frame. It neither ends the frame nor
// adds to the code.
TEST_F(BarcodeListener, KeyTextsOfMoreThanOneCharacterPassUntouched) {
    Type("\x02");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, "ab");
    QApplication::sendEvent(edit, &press);
    EXPECT_EQ(edit->text(), "ab");
    EXPECT_TRUE(listener.StartText);
    EXPECT_TRUE(listener.Code.isEmpty());
}

TEST_F(BarcodeListener, NoActiveWindowStillDeliversToSubscribers) {
    window.hide();
    QApplication::setActiveWindow(nullptr);
    QString got;
    TBarcode::TBarcodeEvent subscriber(&listener);
    subscriber.OnBarcode = [&](const QString& code) { got = code; };
    // Without a focused widget there is nothing to type into, so the characters are handed over
    // directly. True means that the listener has taken the character.
    EXPECT_TRUE(listener.TakeChar(TBarcode::STX));
    EXPECT_TRUE(listener.TakeChar('Q'));
    EXPECT_TRUE(listener.TakeChar(TBarcode::ETX));
    EXPECT_EQ(got, "Q");
    EXPECT_EQ(BarcodeMessages(), 0);
}

// The list changes while a code is being delivered. Delivery must not touch a subscriber that an
// earlier handler has destroyed.
TEST_F(BarcodeListener, AHandlerThatFreesAnotherSubscriberSkipsIt) {
    auto later = std::make_unique<TBarcode::TBarcodeEvent>(&listener);
    int laterCalls = 0;
    later->OnBarcode = [&](const QString&) { ++laterCalls; };
    TBarcode::TBarcodeEvent first(&listener);
    // Subscribers join at the end of the list, so the later one stands first here. It is moved
    // behind, or it would be called before it could be freed.
    listener.Events.move(listener.Events.indexOf(&first), 0);
    first.OnBarcode = [&](const QString&) { later.reset(); };
    Type("\x02" "Z\x03");
    EXPECT_EQ(laterCalls, 0);
    EXPECT_EQ(listener.Events, QList<TBarcode::TBarcodeEvent*>{&first});
}

// The listener clears Owner in its subscribers when it goes. Without that the subscriber's
// destructor would reach into a freed list.
TEST(BarcodeSubscriber, FreedAfterTheListenerIsSafe) {
    auto owner = std::make_unique<TBarcode>();
    auto subscriber = std::make_unique<TBarcode::TBarcodeEvent>(owner.get());
    ASSERT_EQ(owner->Events.size(), 1);
    owner.reset();
    EXPECT_EQ(subscriber->Owner, nullptr);
    subscriber.reset();
}

TEST(BarcodeProgramWide, StartRegistersTheLastCodeAndSubscribersJoinIt) {
    StartBarcodeReader();
    ASSERT_NE(Barcode(), nullptr);
    EXPECT_EQ(BarcodeSource(), Barcode());
    {
        // Without an argument a subscriber joins the program-wide listener. It leaves when the
        // block ends, which the empty list after it shows.
        TBarcode::TBarcodeEvent subscriber;
        EXPECT_EQ(subscriber.Owner, Barcode());
        EXPECT_EQ(Barcode()->Events.size(), 1);
        for (QChar c : QString("\x02" "PL-7\x03")) Barcode()->TakeChar(c);
        EXPECT_EQ(BarcodeSource()->LastCode(), "PL-7");
    }
    EXPECT_TRUE(Barcode()->Events.isEmpty());
    StopBarcodeReader();
    EXPECT_EQ(Barcode(), nullptr);
    EXPECT_EQ(BarcodeSource(), nullptr);
}

}  // namespace
}  // namespace zentrel
