// Settings files are read as they are found on disk. The parser must accept
// any bytes, and what it writes back must read back the same: a document
// serialised once is stable, a value set through the document is the value
// read, and a string list kept as delimited text reads back item for item.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzCheck.h"
#include "platform/DelimitedText.h"
#include "platform/IniDocument.h"

using namespace zentrel;
using zentrel::test::Check;

namespace {

// A name that the file format can hold as a key.
bool UsableKey(const QString& key) {
    const QString k = QString(key).replace(u'\r', u' ').replace(u'\n', u' ').trimmed();
    return !k.contains(u'=') && !k.startsWith(u'[') && !k.startsWith(u';') && !k.contains(QChar(0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TIniDocument doc = TIniDocument::Parse(bytes);
    const QByteArray once = doc.Serialize();
    Check(TIniDocument::Parse(once).Serialize() == once, "serialised document is stable");

    for (const QString& section : doc.SectionNames()) {
        for (const QString& key : doc.Keys(section)) {
            const QString value = doc.Value(section, key).value_or(QString());
            const QStringList items = SplitDelimitedText(value);
            Check(SplitDelimitedText(DelimitedText(items)) == items, "string list round trip");
        }
    }

    // The input's own halves as section-less key and value of a new entry.
    const QString text = QString::fromUtf8(bytes.left(64));
    qsizetype half = text.size() / 2;
    if (half < text.size() && text[half].isLowSurrogate()) ++half;  // keep pairs whole
    const QString key = text.left(half), value = text.mid(half);
    if (UsableKey(key)) {
        doc.SetValue("Fuzz", key, value);
        const TIniDocument again = TIniDocument::Parse(doc.Serialize());
        QString expected = value;
        expected.replace(u'\r', u' ').replace(u'\n', u' ');
        Check(again.Value("Fuzz", key) == std::optional<QString>(expected.trimmed()),
              "a value set is the value read");
    }
    return 0;
}
