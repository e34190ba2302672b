#pragma once
// The text of an ini file in memory: a preamble, then sections opened by a
// "[name]" line, each holding "key=value" lines. Sections and keys match
// case-insensitively and keep the case they were written with; the first
// matching section and key count. Lines that are neither (comments, blank
// lines, text without "=") are kept as they are, and an unchanged line is
// written back byte for byte.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace zentrel {

class TIniDocument {
public:
    // Reads UTF-8 (with or without byte-order mark), UTF-16 with a byte-order
    // mark, and otherwise Windows-1252, the encoding older files were written in.
    static TIniDocument Parse(const QByteArray& bytes);
    // UTF-8 without byte-order mark, lines ended by CR LF.
    QByteArray Serialize() const;

    std::optional<QString> Value(const QString& section, const QString& key) const;
    bool SectionExists(const QString& section) const;
    QStringList SectionNames() const;
    QStringList Keys(const QString& section) const;

    // A line break in a name or value would split the line and change other
    // entries, so each is written as a blank.
    void SetValue(const QString& section, const QString& key, const QString& value);
    void DeleteKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);

private:
    struct TLine {
        QString Text;
        bool IsEntry = false;
        QString Key;
        QString Value;
    };
    struct TSection {
        QString Name;
        QString Header;
        std::vector<TLine> Lines;
    };

    TSection* FindSection(const QString& section);
    const TSection* FindSection(const QString& section) const;
    static const TLine* FindEntry(const TSection& s, const QString& key);
    TSection& AddSection(const QString& section);

    std::vector<QString> FPreamble;
    std::vector<TSection> FSections;
};

}  // namespace zentrel
