/*
 * Turns bay numbers into command texts and received lines into codes, status bits and
 * temperatures, with no state but constant tables built on first use. IsQueueReply sorts a line
 * using the last command sent; ReplyKind then tells its meaning, and ReplyCode feeds a code table
 * or ParseStatusByte. Text that cannot be parsed gives an empty optional, so callers can tell it
 * from a real zero.
 */
#include "devices/hotel/CytomatProtocol.h"

#include <QHash>
#include <cmath>

namespace zentrel {

namespace {

using TCodeTable = QHash<QString, QString>;

const TCodeTable& CommandErrors() {
    static const TCodeTable table{
        {"01", "Instrument BUSY, new command will not accepted"},
        {"02", "Unknown error"},
        {"03", "Wrong telegram structure"},
        {"04", "Wrong paramter in telegramm"},
        {"05", "Unknown storage location"},
        {"11", "Wrong (Start-) position handler"},
        {"12", "Command not possible, because shovel is extended"},
        {"21", "Handler already occupied"},
        {"22", "Handler is empty"},
        {"25", "Stacker empty"},
        {"26", "Stacker occupied"},
        {"31", "Transfer station empty"},
        {"32", "Transfer station occupied"},
        {"33", "Transfer station not in position"},
        {"41", "No gate configured"},
        {"42", "Gate not open"},
        {"43", "No barcode configured"},
        {"51", "Error accessing internal memory"},
        {"52", "Wrong password"},
    };
    return table;
}

// Codes 01 to 08 read the same in the error and the warning register.
TCodeTable WithRegisterCodes(TCodeTable table) {
    // Inserting overwrites equal keys, so a caller's own codes must lie outside 01 to 08 to keep
    // their texts.
    table.insert(TCodeTable{
        {"01", "Communication motor controller disturbed"},
        {"02", "Plate not loaded"},
        {"03", "Plate not unloaded"},
        {"04", "Schaufel not extended"},
        {"05", "Time-Out in process"},
        {"06", "Gate not opened"},
        {"07", "Gate not closed"},
        {"08", "Schaufel not retracted"},
    });
    return table;
}

const TCodeTable& Errors() {
    static const TCodeTable table = WithRegisterCodes({
        {"09", "- not used -"},
        {"0A", "Temperature motor controller to high"},
        {"0B", "General error motor controller"},
        {"0C", "Transfer station not turned"},
        {"0D", "Communication error with temperature controller HERAcell /Kelvitron/"},
        {"0E", "Wrong barcode read"},
        {"0F", "No barcode read"},
        {"10", "Double barcode read"},
        {"FF", "Fatal: Error in the error routine"},
    });
    return table;
}

const TCodeTable& Warnings() {
    static const TCodeTable table = WithRegisterCodes({
        {"09", "Initialization because door opening"},
        {"0A", "- not used -"},
        {"0B", "- not used -"},
        {"0C", "Transfer station not turned"},
        {"0D", "Init sensor carousel missed"},
        {"0E", "Reinit carussell"},
    });
    return table;
}

const TCodeTable& TableOf(TCytomatCodeTable table) {
    switch (table) {
        case TCytomatCodeTable::ctCommandError: return CommandErrors();
        case TCytomatCodeTable::ctError: return Errors();
        case TCytomatCodeTable::ctWarning: break;
    }
    return Warnings();
}

}  // namespace

const QStringList& CytomatLampNames() {
    static const QStringList names{"Busy",       "Ready",     "Warning",   "Error",
                                   "Shovel occupied", "Gate Open", "Door open", "Table occupied"};
    return names;
}

QString CytomatCodeText(TCytomatCodeTable table, const QString& code) {
    // The tables hold upper-case keys, so "0a" is looked up as "0A".
    return TableOf(table).value(code.toUpper(), QStringLiteral("- OK -"));
}

QString BayCommand(const QString& verb, int bay) {
    // Width 3 is a minimum: "mv:st " with bay 7 gives "mv:st 007", and a longer number is not cut.
    return verb + QStringLiteral("%1").arg(bay, 3, 10, QLatin1Char('0'));
}

QString ReplyKind(const QString& line) { return line.left(2); }

// Index 3 counts from zero: "bs 01" gives "01", and a line of three characters or fewer gives an
// empty code.
QString ReplyCode(const QString& line) { return line.mid(3, 2); }

std::optional<uint8_t> ParseStatusByte(const QString& line) {
    const QString code = ReplyCode(line);
    if (code.size() != 2) return std::nullopt;
    // Each character is checked because toUInt alone would take a sign, as in "+1", for part of a
    // number.
    for (QChar c : code)
        if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c)) return std::nullopt;
    // Two hexadecimal digits reach at most 255, so the cast loses nothing; "82" sets csReady and
    // csTableOccupied.
    return uint8_t(code.toUInt(nullptr, 16));
}

bool IsQueueReply(const QString& line, const QString& lastCommand) {
    const QString kind = ReplyKind(line);
    if ((kind == u"bs" || kind == u"it") && line.size() > 4) return true;
    // After these commands the reply's text does not matter: even an "er" line goes to the queue.
    return lastCommand == u"sb:cp 000" || lastCommand == u"sb:cp 001";
}

std::optional<double> ParseDecimal(const QString& text) {
    bool ok = false;
    const double value = QString(text).replace(u',', u'.').trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<TTemperatureReply> ParseTemperatureReply(const QString& line) {
    const QStringList parts = line.split(u' ');
    if (parts.size() <= 2) return std::nullopt;
    // "it 37.0 36,8" gives the texts "37.0" and "36,8" and Actual 36.8; an unreadable actual value
    // keeps its text and leaves Actual empty.
    return TTemperatureReply{parts[1], parts[2], ParseDecimal(parts[2])};
}

}  // namespace zentrel
