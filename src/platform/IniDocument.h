#pragma once
// The text of an ini file in memory: a preamble, then sections opened by a
// "[name]" line, each holding "key=value" lines. Sections and keys match
// case-insensitively and keep the case they were written with; the first
// matching section and key count. Lines that are neither (comments, blank
// lines, text without "=") are kept as they are.
//
// Every line keeps the bytes it was read from, its line end included (CR LF,
// LF or a lone CR), so a change rewrites the lines it changes and no others:
// a file that mixes encodings keeps every untouched byte.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace zentrel {

class TIniDocument {
public:
    // A file with a UTF-16 byte-order mark is UTF-16; otherwise each line is
    // read as UTF-8 when it is valid UTF-8, else as Windows-1252, the encoding
    // older files were written in.
    static TIniDocument Parse(const QByteArray& bytes);
    // The stored bytes of untouched lines; lines written through this object
    // in UTF-16 for a UTF-16 file, else in UTF-8, ended by CR LF.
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
        QByteArray Bytes;  // as stored, without the line end
        QByteArray End;    // the stored line end; empty after the file's last line
        QString Text;
        bool IsEntry = false;
        QString Key;
        QString Value;
    };
    struct TSection {
        QString Name;
        TLine Header;
        std::vector<TLine> Lines;
    };
    enum class TEncoding { Utf8, Utf16LE, Utf16BE };

    TSection* FindSection(const QString& section);
    const TSection* FindSection(const QString& section) const;
    static const TLine* FindEntry(const TSection& s, const QString& key);
    TSection& AddSection(const QString& section);
    // A line written through this object.
    TLine NewLine(const QString& text) const;

    TEncoding FEncoding = TEncoding::Utf8;
    QByteArray FMarks;  // byte-order marks before the first line
    std::vector<TLine> FPreamble;
    std::vector<TSection> FSections;
};

}  // namespace zentrel
