#pragma once
// Building and reading TEXT segments in tests, and running code under a
// chosen time zone.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <utility>

#include "fcs/Fcs.h"
#include "fcs/StreamTextSource.h"

namespace zentrel::test {

using TKeywords = std::initializer_list<std::pair<const char*, const char*>>;

// "/key/value/..." with '/' inside keys and values doubled.
QByteArray Segment(TKeywords keywords);
// A list-mode integer TEXT with the given parameters (name, bits, range)
// plus the extra keywords.
QByteArray ListModeSegment(int parameters, int bits, const char* total, TKeywords extra = {});

// A list-mode TEXT: type, byte order, parameters as "name:bits:range", the
// event count and extra keywords.
QByteArray ListText(const char* type, const char* byteord, std::initializer_list<const char*> pars,
                    const char* tot, TKeywords extra = {});

struct TReadText {
    std::unique_ptr<TText> text;
    bool notImplemented = false;
    bool bitPacked = false;
};

TReadText ReadText(const QByteArray& segment, int64_t dataLength = 0,
                   const QStringList& parList = {}, int decimate = 0);

// Sets TZ for the lifetime of the object and restores it afterwards.
class TTimeZone {
public:
    explicit TTimeZone(const char* zone);
    ~TTimeZone();

private:
    QByteArray FOld;
    bool FHadOld;
};

}  // namespace zentrel::test
