/*
 * Builds TEXT segments as bytes and reads them back through a memory stream, so tests need no
 * files. The two list-mode builders write the mandatory keywords first and append the extra ones
 * last. A repeated keyword takes its last value, so extras can override the defaults. A separate
 * guard switches the process time zone for a scope.
 */
#include "FcsTestSupport.h"

#include <cstdlib>
#include <ctime>

namespace zentrel::test {

QByteArray Segment(TKeywords keywords) {
    QByteArray bytes("/");
    for (const auto& [key, value] : keywords) {
        bytes += QByteArray(key).replace("/", "//") + '/';
        bytes += QByteArray(value).replace("/", "//") + '/';
    }
    return bytes;
}

QByteArray ListModeSegment(int parameters, int bits, const char* total, TKeywords extra) {
    QByteArray bytes = Segment({{"$DATATYPE", "I"}, {"$MODE", "L"}, {"$BYTEORD", "1,2,3,4"}});
    bytes += "$PAR/" + QByteArray::number(parameters) + "/$TOT/" + total + "/";
    for (int n = 1; n <= parameters; ++n) {
        QByteArray p = "$P" + QByteArray::number(n);
        bytes += p + "N/P" + QByteArray::number(n) + "/" + p + "B/" + QByteArray::number(bits) +
                 "/" + p + "R/1024/";
    }
    // Without its leading slash, the extra part continues the delimiter that ends the text so far.
    // Two slashes in a row would read as one escaped slash.
    bytes += Segment(extra).mid(1);
    return bytes;
}

QByteArray ListText(const char* type, const char* byteord, std::initializer_list<const char*> pars,
                    const char* tot, TKeywords extra) {
    QByteArray text = Segment({{"$DATATYPE", type}, {"$MODE", "L"}, {"$BYTEORD", byteord}});
    text += "$PAR/" + QByteArray::number(int(pars.size())) + "/$TOT/" + tot + "/";
    int n = 1;
    for (const char* par : pars) {
        QList<QByteArray> parts = QByteArray(par).split(':');
        QByteArray p = "$P" + QByteArray::number(n++);
        text += p + "N/" + parts[0] + "/" + p + "B/" + parts[1] + "/" + p + "R/" + parts[2] + "/";
    }
    return text + Segment(extra).mid(1);
}

// The stream and source end with this call, so the flags that decoding left on the source are
// copied into the result.
TReadText ReadText(const QByteArray& segment, int64_t dataLength, const QStringList& parList,
                   int decimate) {
    TMemoryStream stream(segment);
    TStreamTextSource source(stream, dataLength);
    TReadText result;
    result.text = std::make_unique<TText>(parList, &source, segment.size(), decimate);
    result.notImplemented = source.NotImplemented;
    result.bitPacked = source.BitPacked;
    return result;
}

// Remembers whether TZ existed, because an unset variable and an empty one differ. tzset makes the
// C library take up the change.
TTimeZone::TTimeZone(const char* zone) : FOld(qgetenv("TZ")), FHadOld(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", zone);
    tzset();
}

TTimeZone::~TTimeZone() {
    if (FHadOld)
        qputenv("TZ", FOld);
    else
        qunsetenv("TZ");
    tzset();
}

}  // namespace zentrel::test
