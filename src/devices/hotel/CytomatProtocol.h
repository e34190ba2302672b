#pragma once
// The plate hotel's line protocol as pure functions: command texts with bay
// numbers, the kinds of reply, the status byte and its bits, the three code
// tables and the temperature reply.
//
// A reply is one line; its first two characters name it and characters 4 and
// 5 (1-based) carry a two-digit code. Codes match without regard to letter
// case; a code not in its table (00 among them) reads "- OK -".

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace zentrel {

// Status bits of the "bs" reply, in lamp order.
enum TCytomatStatusBit : uint8_t {
    csBusy = 1u << 0,
    csReady = 1u << 1,
    csWarning = 1u << 2,
    csError = 1u << 3,
    csShovelOccupied = 1u << 4,
    csGateOpen = 1u << 5,
    csDoorOpen = 1u << 6,
    csTableOccupied = 1u << 7,
};

// The lamp captions, bit 0 first.
const QStringList& CytomatLampNames();

enum class TCytomatCodeTable { ctCommandError, ctError, ctWarning };

// The text of a code in one table; "- OK -" for codes not in it.
QString CytomatCodeText(TCytomatCodeTable table, const QString& code);

// "mv:st " or "mv:ts " with the bay padded with zeros to three digits.
QString BayCommand(const QString& verb, int bay);

// The reply's kind (its first two characters) and code (characters 4-5).
QString ReplyKind(const QString& line);
QString ReplyCode(const QString& line);

// The status byte of a "bs" reply; none when the code is not two hexadecimal digits.
std::optional<uint8_t> ParseStatusByte(const QString& line);

// True when a reply moves the command queue: a "bs" or "it" reply longer than
// four characters, or any reply to a table-sensor command.
bool IsQueueReply(const QString& line, const QString& lastCommand);

// A temperature reply "it S A": the blank-separated parts, and the actual
// value read with "," or "." as decimal separator (none when no number).
struct TTemperatureReply {
    QString SetPointText;
    QString ActualText;
    std::optional<double> Actual;
};
std::optional<TTemperatureReply> ParseTemperatureReply(const QString& line);

// A number from an operator's box, "," or "." as decimal separator.
std::optional<double> ParseDecimal(const QString& text);

}  // namespace zentrel
