// The shared test harness: the message-sink window and the scripted dialogs.
#include <gtest/gtest.h>
#include <thread>

#include "MessageSink.h"
#include "ScriptedDialogs.h"

namespace zentrel {
namespace {

TEST(Harness, MessageSinkPumpsUntilTheMessagesArrive) {
    test::TMessageSink sink;
    std::thread poster([h = sink.Handle()] {
        for (int i = 0; i < 3; ++i) PostMessage(h, WM_USER + 7, i, 10 * i);
        PostMessage(h, WM_USER + 8);
    });
    // Messages posted by one thread arrive in the order of posting, so once WM_USER + 8 is here
    // the three before it are too, four in all.
    ASSERT_TRUE(sink.PumpUntilMessages(1, WM_USER + 8));
    poster.join();
    const auto messages = sink.Messages();
    ASSERT_EQ(messages.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(messages[i].Msg, WM_USER + 7);
        EXPECT_EQ(messages[i].WParam, i);
        EXPECT_EQ(messages[i].LParam, 10 * i);
    }
    // Messages recorded earlier count as well: nothing more is posted, yet the three from the loop
    // satisfy this wait at once.
    EXPECT_TRUE(sink.PumpUntilMessages(3, WM_USER + 7));
}

TEST(Harness, ScriptedDialogsAnswerInOrderAndRecordTheTexts) {
    test::TScriptedDialogs dialogs({mrYes, mrNo});
    EXPECT_EQ(MessageDlg("first", TMsgDlgType::mtConfirmation, mbYes | mbNo), mrYes);
    EXPECT_EQ(MessageDlg("second", TMsgDlgType::mtConfirmation, mbYes | mbNo), mrNo);
    // The two answers given at construction are used up by now, so the third dialog takes this
    // one.
    dialogs.Answer(mrOk);
    EXPECT_EQ(MessageDlg("third", TMsgDlgType::mtInformation, mbOK), mrOk);
    EXPECT_EQ(dialogs.Texts(), (QStringList{"first", "second", "third"}));
}

}  // namespace
}  // namespace zentrel
