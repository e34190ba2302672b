#pragma once
// Host aliases and the stored-password scramble of the server list.
//
// TDNS keeps short names (aliases) of database hosts in "hosts.txt": Windows-
// 1252 text, lines "<host>=<alias>" ended by CR LF. A host may have several
// lines; its first is the current alias, the later ones are earlier aliases
// that still resolve. Host names compare without regard to letter case. The
// file is read afresh for every operation and rewritten whole (through a
// temporary file) after every change; a missing file counts as empty. Read
// and write errors reach the caller as exceptions. Main thread only.
//
// ScramblePassword turns a password into the text stored in "Servers.dat":
// two upper-case hexadecimal digits per byte of its scrambled UTF-8 form.
// This is obfuscation, not encryption: it keeps the password from being read
// at a glance; the file's owner-only mode is what protects it. The three
// numbers of the scramble are settings ([Servers] ScrambleKey,
// ScrambleMultiplier, ScrambleAddend) whose defaults every program that
// shares the file uses.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace zentrel {

class TIniFile;

class TDNS {
public:
    TDNS() = delete;
    // Records Nick as the current alias of Host; an empty Nick puts the
    // host's own name first. A host is never written down as its only alias.
    static void AddRecord(const QString& Host, const QString& Nick);
    // Removes every line whose host or alias equals the text (letter case ignored).
    static void Delete(const QString& NickOrHost);
    // The host of the first line with that alias (letter case ignored); empty when none.
    static QString GetHost(const QString& Nick);
    // The current alias of Host; Host itself when it has none.
    static QString GetNick(const QString& Host);
    // Every alias of Host in file order.
    static QStringList GetNames(const QString& Host);
};

struct TScrambleKey {
    uint16_t InitialKey = 0x4E6D;
    uint16_t Multiplier = 0x9C4D;
    uint16_t Addend = 0x3619;
};

// The scramble numbers of the settings, each falling back to its default.
TScrambleKey ReadScrambleKey(const TIniFile& settings);
// The numbers used by ScramblePassword and UnscramblePassword; the defaults
// until the server list's start-up sets those of the settings.
void SetScrambleKey(const TScrambleKey& key);
TScrambleKey CurrentScrambleKey();

QString ScramblePassword(const QString& Password, const TScrambleKey& key = CurrentScrambleKey());
// The password of a stored text; empty when a pair is not two hexadecimal
// digits. An odd last character is ignored.
QString UnscramblePassword(const QString& Text, const TScrambleKey& key = CurrentScrambleKey());

// The lines of a "hosts.txt" content, and the content of lines.
QStringList ParseHostsText(const QByteArray& bytes);
QByteArray HostsText(const QStringList& lines);

}  // namespace zentrel
