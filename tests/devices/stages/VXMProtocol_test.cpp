/*
 * Fixes the exact bytes exchanged with the stepper controller and the relay boards, without
 * opening a port. The first two tests compare the output of the command builders with whole
 * literal lines and frames. The others feed sample replies to the checks that decide whether a
 * device has identified itself, how many motors it has and whether its prompt has come.
 */
#include "devices/stages/vxm/VXMProtocol.h"

#include <gtest/gtest.h>

using namespace zentrel;

TEST(VXMProtocol, CommandLinesAreExact) {
    const std::pair<QByteArray, QByteArray> cases[] = {
        {VXMVersionQuery(), "G,F,K,C,getD0\r"},
        {VXMDateQuery(), "getD1\r"},
        {VXMMotorQuery(), "getD2\r"},
        {VXMFastBaud(), "setB38\r"},
        {VXMSpeedCommand("SA", 2000), "C,SA3M2000,SA1M2000,R\r"},
        {VXMSpeedCommand("S", 6000), "C,S3M6000,S1M6000,R\r"},
        {VXMMoveCommand(61200, 0), "C,(,IA3M61200,IA1M0,),R\r"},
        {VXMParkCommand("SA", 2000, 2, 2000),
         "B0,C,SA3M2000,SA1M2000,A1M2,A3M2,(,I3M-0,I1M-0,),(,I3M500,I1M500,),SA3M440,SA1M440,"
         "(,I3M-0,I1M-0,),SA3M2000,SA1M2000,(,I3M500,I1M500,),IA3M-0,IA1M-0,R\r"},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(line, expected);
}

TEST(VXMProtocol, RelayFramesAreExact) {
    // The middle byte of a switch frame is the relay number, plus 8 for on: relay 0 on gives 08,
    // relay 1 off gives 01. A query uses hex 10 plus the number.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {RelayProbeFrame(), QByteArray("\xFE\xF6\x0D", 3)},
        {RelaySetupFrames(), QByteArray("\xFE\x1B\x0D\xFE\x31\x01\x0D", 7)},
        {RelaySwitchFrame(0, true), QByteArray("\xFE\x08\x0D", 3)},
        {RelaySwitchFrame(1, false), QByteArray("\xFE\x01\x0D", 3)},
        {RelayQueryFrame(0), QByteArray("\xFE\x10\x0D", 3)},
        {RelayQueryFrame(1), QByteArray("\xFE\x11\x0D", 3)},
    };
    // Compared as hex so that a mismatch prints readable bytes.
    for (const auto& [frame, expected] : cases) EXPECT_EQ(frame.toHex(), expected.toHex());
}

TEST(VXMProtocol, ReplyChecks) {
    struct TCase {
        QByteArray Reply;
        bool Version, Date;
    };
    // No reply here passes both checks, and a missing terminator or a missing leading zero is
    // enough to fail the date.
    const TCase cases[] = {
        {"V2.02\r", true, false},
        {"2.02", false, false},  // the last character is the terminator
        {"", false, false},
        {"\r", false, false},
        {"x2.0a\r", false, false},
        {"09-03-11\r", false, true},
        {"9-03-11\r", false, false},
        {"09-03-11", false, false},
        {"D09/03/11\r", false, false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(IsVersionReply(c.Reply), c.Version) << c.Reply.toStdString();
        EXPECT_EQ(IsDateReply(c.Reply), c.Date) << c.Reply.toStdString();
    }
}

TEST(VXMProtocol, MotorCountPrefersOneMotor) {
    EXPECT_EQ(MotorCountOf("4\r"), TMotorCount::mcTwo);
    EXPECT_EQ(MotorCountOf("2\r"), TMotorCount::mcOne);
    // A reply with both digits counts as one motor: the 2 outranks the 4.
    EXPECT_EQ(MotorCountOf("24\r"), TMotorCount::mcOne);
    EXPECT_EQ(MotorCountOf("1\r"), TMotorCount::mcNone);
    EXPECT_EQ(MotorCountOf(""), TMotorCount::mcNone);
}

TEST(VXMProtocol, PromptAndProbeChecks) {
    EXPECT_TRUE(HoldsPrompt("ab^", '^'));
    EXPECT_FALSE(HoldsPrompt("", '^'));
    EXPECT_FALSE(HoldsPrompt(QByteArray(1, '\x0B'), '^'));
    // The lengths are passed explicitly because a zero byte would end the literal early.
    const std::pair<QByteArray, bool> probes[] = {
        {QByteArray(), false},
        {QByteArray("\x01\xCD", 2), false},  // fewer than three bytes fail
        {QByteArray("\x00\x00\xCC", 3), false},
        {QByteArray("\x00\x00\xCD", 3), true},
        {QByteArray("RL\xFF\x01\x0D", 5), true},
        {QByteArray("RL\x10\x01\x0D", 5), false},
    };
    for (const auto& [reply, ok] : probes) EXPECT_EQ(IsRelayProbeReply(reply), ok) << reply.toHex().toStdString();
}
