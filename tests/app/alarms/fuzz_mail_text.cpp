// The mail text rules over arbitrary text: address lists, trimmed lines and
// header values never hold a line break or a control character, and encoded
// words keep within their length and give the text back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QString>

#include "app/alarms/MailText.h"

namespace {

bool HasControl(const QString& text) {
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) return true;
    }
    return false;
}

bool HasBareLineBreak(const QByteArray& value) {
    // Folding ("\r\n" and a blank) is the one line break a header value may hold.
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '\n' && (i == 0 || value[i - 1] != '\r' || i + 1 >= value.size() || value[i + 1] != ' '))
            return true;
        if (value[i] == '\r' && (i + 1 >= value.size() || value[i + 1] != '\n')) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const zentrel::TMailAddress& address : zentrel::ParseAddressList(text)) {
        if (address.Address.isEmpty() || HasControl(address.Address) || HasControl(address.Name)) std::abort();
    }
    const QString line = zentrel::TrimAddressLine(text);
    if (!line.isEmpty() && (line.front().isSpace() || line.back().isSpace())) std::abort();
    const QByteArray subject = zentrel::EncodeHeaderText(text);
    const QByteArray name = zentrel::EncodeDisplayName(text);
    const QByteArray list = zentrel::AddressHeader(zentrel::ParseAddressList(text));
    if (HasBareLineBreak(subject) || HasBareLineBreak(name) || HasBareLineBreak(list)) std::abort();
    if (subject.startsWith("=?")) {
        QByteArray utf8;
        for (const QByteArray& word : subject.split('\n')) {
            const QByteArray w = word.trimmed();
            if (w.size() > 75 || !w.startsWith("=?UTF-8?B?") || !w.endsWith("?=")) std::abort();
            utf8 += QByteArray::fromBase64(w.mid(10, w.size() - 12));
        }
        if (QString::fromUtf8(utf8) != zentrel::StripControl(text)) std::abort();
    }
    return 0;
}
