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
    bytes += Segment(extra).mid(1);
    return bytes;
}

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
