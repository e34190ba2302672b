/*
 * Composes the lines for the stepper controller and the binary frames for the relay boards, and
 * tests what comes back from either. Controller lines are comma-separated text ending in CR, while
 * relay frames start with 0xFE and end with 0x0D. There is no state and no port access, so the
 * caller does the sending, reading and waiting.
 */
#include "devices/stages/vxm/VXMProtocol.h"

namespace zentrel {

namespace {

constexpr char CR = '\r';

QByteArray Num(int v) { return QByteArray::number(v); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the text (reply without terminator) ends in the pattern, where 'd'
// stands for a digit and every other character for itself.
bool EndsInPattern(const QByteArray& Reply, const char* Pattern) {
    if (Reply.isEmpty()) return false;
    // Drops the last character without looking at it. A reply cut off before its CR therefore
    // loses a digit: "1.23" becomes "1.2" and fails "d.dd".
    const QByteArray text = Reply.left(Reply.size() - 1);
    const QByteArray pattern(Pattern);
    if (text.size() < pattern.size()) return false;
    // Only the end is compared, so characters ahead of the pattern do no harm.
    const qsizetype at = text.size() - pattern.size();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const char c = text[at + i];
        if (pattern[i] == 'd' ? !IsDigit(c) : c != pattern[i]) return false;
    }
    return true;
}

QByteArray Frame(std::initializer_list<unsigned char> bytes) {
    QByteArray frame;
    // Appended byte by byte because a frame may contain 0, as when relay 0 is switched off, where
    // a C string would end.
    for (unsigned char b : bytes) frame += char(b);
    return frame;
}

}  // namespace

QByteArray VXMVersionQuery() { return QByteArray("G,F,K,C,getD0") + CR; }
QByteArray VXMDateQuery() { return QByteArray("getD1") + CR; }
QByteArray VXMMotorQuery() { return QByteArray("getD2") + CR; }
QByteArray VXMFastBaud() { return QByteArray("setB38") + CR; }

QByteArray VXMSpeedCommand(const QByteArray& Prefix, int Speed) {
    return "C," + Prefix + "3M" + Num(Speed) + "," + Prefix + "1M" + Num(Speed) + ",R" + CR;
}

QByteArray VXMMoveCommand(int X, int Y) {
    return "C,(,IA3M" + Num(X) + ",IA1M" + Num(Y) + ",),R" + CR;
}

// Runs both axes to the negative end at ParkSpeed, backs off 500 steps and approaches again at
// 440. It then restores Speed, moves 500 steps out and makes that place absolute zero.
QByteArray VXMParkCommand(const QByteArray& P, int ParkSpeed, int AccelRow, int Speed) {
    const QByteArray Q = Num(ParkSpeed), A = Num(AccelRow), S = Num(Speed);
    return "B0,C," + P + "3M" + Q + "," + P + "1M" + Q + ",A1M" + A + ",A3M" + A +
           ",(,I3M-0,I1M-0,),(,I3M500,I1M500,)," + P + "3M440," + P +
           "1M440,(,I3M-0,I1M-0,)," + P + "3M" + S + "," + P + "1M" + S +
           ",(,I3M500,I1M500,),IA3M-0,IA1M-0,R" + CR;
}

bool IsVersionReply(const QByteArray& Reply) { return EndsInPattern(Reply, "d.dd"); }
bool IsDateReply(const QByteArray& Reply) { return EndsInPattern(Reply, "dd-dd-dd"); }

TMotorCount MotorCountOf(const QByteArray& Reply) {
    // Tested first, so a reply holding both digits counts as one motor.
    if (Reply.contains('2')) return TMotorCount::mcOne;
    if (Reply.contains('4')) return TMotorCount::mcTwo;
    return TMotorCount::mcNone;
}

bool HoldsPrompt(const QByteArray& Received, char Prompt) { return Received.contains(Prompt); }

QByteArray RelayProbeFrame() { return Frame({0xFE, 0xF6, 0x0D}); }
QByteArray RelaySetupFrames() { return Frame({0xFE, 0x1B, 0x0D, 0xFE, 0x31, 0x01, 0x0D}); }

QByteArray RelaySwitchFrame(int n, bool On) {
    // n must stay below 8, or the codes for off, on and query overlap: relay 1 uses 1, 9 and 17.
    return Frame({0xFE, static_cast<unsigned char>(On ? 8 + n : n), 0x0D});
}

QByteArray RelayQueryFrame(int n) { return Frame({0xFE, static_cast<unsigned char>(16 + n), 0x0D}); }

bool IsRelayProbeReply(const QByteArray& Reply) {
    // The cast matters where char is signed: 0xCD would be negative and fail the comparison.
    return Reply.size() >= 3 && static_cast<unsigned char>(Reply[2]) >= 0xCD;
}

}  // namespace zentrel
