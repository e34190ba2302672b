/*
 * Keeps host aliases as "host=alias" lines in a text file, and scrambles passwords with a running
 * 16-bit key. The alias calls work on a fresh read of the file, and changes write the whole list
 * back. The order of lines matters: a host's first line holds its current alias, and later ones
 * remain as further names. The current scramble key is shared by the whole process, but the two
 * password functions use the key they are given.
 */
#include "database/servers/DNS.h"

#include <QFile>
#include <atomic>

#include "core/streams/Streams.h"
#include "core/text/FileHelpers.h"
#include "database/connection/StorableText.h"
#include "database/servers/SortedLists.h"
#include "database/constants/Constants1.h"
#include "platform/AnsiCodec.h"
#include "platform/IniFile.h"

namespace zentrel {

namespace {

// Puts the three 16-bit parts into one word so that a single atomic store replaces them together
// and a reader cannot get a mix of two keys. Parts 1, 2, 3 give 0x300020001.
uint64_t Pack(const TScrambleKey& key) {
    return uint64_t{key.InitialKey} | uint64_t{key.Multiplier} << 16 | uint64_t{key.Addend} << 32;
}

std::atomic<uint64_t> scrambleKey{Pack(TScrambleKey{})};

QString LineHost(const QString& line) { return LineName(line); }
QString LineAlias(const QString& line) { return LineValue(line); }
bool SameHost(const QString& line, const QString& host) {
    return LineHost(line).compare(host, Qt::CaseInsensitive) == 0;
}

QStringList LoadHosts() {
    QFile file(HostsFileName());
    if (!file.exists()) return {};
    // A missing file counts as an empty list, but an unreadable one throws; otherwise the next
    // save would replace its lines with an almost empty list.
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QString("Cannot open \"%1\": %2").arg(file.fileName(), file.errorString()));
    return ParseHostsText(file.readAll());
}

void SaveHosts(const QStringList& lines) { SaveFileAtomically(HostsFileName(), HostsText(lines), false); }

int FirstLineOf(const QStringList& lines, const QString& host) {
    for (int i = 0; i < lines.size(); ++i)
        if (SameHost(lines[i], host)) return i;
    return -1;
}

uint16_t Step(uint16_t key, uint8_t scrambled, const TScrambleKey& k) {
    // Calculated in 32 bits and cut to 16: key 65000, byte 200, multiplier 3 and addend 5 give
    // 195605, which is stored as 64533.
    return static_cast<uint16_t>((uint32_t{scrambled} + key) * k.Multiplier + k.Addend);
}

int HexDigit(QChar c) {
    if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
    return -1;
}

}  // namespace

QStringList ParseHostsText(const QByteArray& bytes) {
    QStringList lines = FromAnsi(bytes).split(u'\n');
    for (QString& line : lines)
        if (line.endsWith(u'\r')) line.chop(1);
    // The final line break leaves an empty last piece: "a=b\r\n" splits into "a=b\r" and "". If it
    // were kept, each load and save would add a blank line.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

QByteArray HostsText(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) bytes += ToAnsi(line) + "\r\n";
    return bytes;
}

void TDNS::AddRecord(const QString& Host, const QString& Nick) {
    const QString host = Host.trimmed();
    QString nick = Nick.trimmed();
    if (nick.isEmpty()) nick = host;
    if (host.isEmpty()) return;
    // The hosts file is code-page text: two aliases must not meet in one "?" form.
    if (!Storable(QStringLiteral("The host name"), host) || !Storable(QStringLiteral("The alias"), nick)) return;
    QStringList lines = LoadHosts();
    const int first = FirstLineOf(lines, host);
    // An unknown host whose alias is its own name needs no line, because GetNick falls back to the
    // host.
    if (first < 0 && nick.compare(host, Qt::CaseInsensitive) == 0) return;
    // The comparison respects letter case, so a change of case alone is still written.
    if (first >= 0 && LineAlias(lines[first]) == nick) return;
    // Removing the same pair further down turns the insertion below into a move: with h=a, h=b,
    // adding b for h gives h=b, h=a.
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i)
        if (SameHost(lines[i], host) && LineAlias(lines[i]) == nick) lines.removeAt(i);
    const int remaining = FirstLineOf(lines, host);
    const QString line = host + u'=' + nick;
    if (remaining < 0)
        lines.append(line);
    else
        lines.insert(remaining, line);
    SaveHosts(lines);
}

void TDNS::Delete(const QString& NickOrHost) {
    QStringList lines = LoadHosts();
    // A host name removes all lines of that host, an alias just the lines that carry it.
    lines.removeIf([&](const QString& line) {
        return SameHost(line, NickOrHost) || LineAlias(line).compare(NickOrHost, Qt::CaseInsensitive) == 0;
    });
    SaveHosts(lines);
}

QString TDNS::GetHost(const QString& Nick) {
    // The first matching line wins. An unknown alias gives an empty string, unlike GetNick, which
    // answers with the name it was given.
    for (const QString& line : LoadHosts())
        if (LineAlias(line).compare(Nick, Qt::CaseInsensitive) == 0) return LineHost(line);
    return {};
}

QString TDNS::GetNick(const QString& Host) {
    const QStringList lines = LoadHosts();
    const int first = FirstLineOf(lines, Host);
    const QString alias = first < 0 ? QString() : LineAlias(lines[first]);
    return alias.isEmpty() ? Host : alias;
}

QStringList TDNS::GetNames(const QString& Host) {
    QStringList names;
    for (const QString& line : LoadHosts())
        if (SameHost(line, Host)) names.append(LineAlias(line));
    return names;
}

TScrambleKey ReadScrambleKey(const TIniFile& settings) {
    const TScrambleKey defaults;
    const auto read = [&](const char* name, uint16_t fallback) {
        // The cast keeps the low 16 bits, so a setting of 65537 becomes 1.
        return static_cast<uint16_t>(settings.ReadInteger("Servers", name, fallback));
    };
    return {read("ScrambleKey", defaults.InitialKey), read("ScrambleMultiplier", defaults.Multiplier),
            read("ScrambleAddend", defaults.Addend)};
}

void SetScrambleKey(const TScrambleKey& key) {
    // Text scrambled earlier is not converted; it still needs the key it was made with.
    scrambleKey.store(Pack(key));
}

TScrambleKey CurrentScrambleKey() {
    const uint64_t packed = scrambleKey.load();
    return {static_cast<uint16_t>(packed), static_cast<uint16_t>(packed >> 16),
            static_cast<uint16_t>(packed >> 32)};
}

QString ScramblePassword(const QString& Password, const TScrambleKey& key) {
    const QByteArray plain = Password.toUtf8();
    QByteArray scrambled(plain.size(), Qt::Uninitialized);
    uint16_t k = key.InitialKey;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        // The high byte of the running key masks the character: with key 0x1234, "A" (0x41)
        // becomes 0x53 and is written as "53".
        const auto c = static_cast<uint8_t>(static_cast<uint8_t>(plain[i]) ^ (k >> 8));
        scrambled[i] = static_cast<char>(c);
        // The key advances on the scrambled byte, which UnscramblePassword also has at this point;
        // both directions therefore pass through the same keys.
        k = Step(k, c, key);
    }
    return QString::fromLatin1(scrambled.toHex().toUpper());
}

QString UnscramblePassword(const QString& Text, const TScrambleKey& key) {
    // Halving the length keeps both digit indexes inside the text; an odd last digit is ignored.
    QByteArray plain(Text.size() / 2, Qt::Uninitialized);
    uint16_t k = key.InitialKey;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const int high = HexDigit(Text[2 * i]);
        const int low = HexDigit(Text[2 * i + 1]);
        // One character that is not a hex digit makes the whole result empty rather than partly
        // decoded.
        if (high < 0 || low < 0) return {};
        const auto c = static_cast<uint8_t>(high * 16 + low);
        plain[i] = static_cast<char>(c ^ (k >> 8));
        k = Step(k, c, key);
    }
    return QString::fromUtf8(plain);
}

}  // namespace zentrel
