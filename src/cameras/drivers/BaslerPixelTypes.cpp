/*
 * Derives bit depths, colour and the program's image format from a pylon pixel code. The depth and
 * format functions go through the code's name in the PixelTypes table, with the Bayer arrangement
 * removed so that one entry serves all four. A code without a row there gets each function's
 * fallback.
 */
#include "cameras/drivers/BaslerPixelTypes.h"

#include <QRegularExpression>
#include <QStringList>

#include "cameras/drivers/BaslerAPI.h"

namespace zentrel {

namespace {

// The name of a Bayer type with its arrangement taken out ("BayerRG12p" ->
// "Bayer12p"); other names unchanged.
QString DepthName(int32_t code) {
    static const QRegularExpression arrangement(QStringLiteral("^Bayer(GR|RG|GB|BG)"));
    QString name = PixelTypeName(code);
    name.replace(arrangement, QStringLiteral("Bayer"));
    return name;
}

struct TBitSizeRow {
    int Bits;
    QStringList Names;
};

// Names must match whole, so "Mono12" does not cover "Mono12packed"; each packing needs its own
// entry.
int LookUp(const std::initializer_list<TBitSizeRow>& table, int32_t code, int otherwise) {
    const QString name = DepthName(code);
    for (const TBitSizeRow& row : table)
        if (row.Names.contains(name)) return row.Bits;
    return otherwise;
}

}  // namespace

// Gives 0 for a type not listed, such as the YUV ones.
int BaslerMaxPixelBitSize(int32_t Code) {
    return LookUp({{8, {"Mono8", "Mono8signed", "Bayer8"}},
                   {10, {"Mono10", "Mono10packed", "Mono10p", "Bayer10"}},
                   {12, {"Mono12", "Mono12packed", "Mono12p", "Bayer12", "Bayer12Packed", "Bayer12p"}},
                   {16, {"Mono16", "Bayer16"}},
                   {24, {"RGB8packed", "BGR8packed"}},
                   {32, {"RGBA8packed", "BGRA8packed"}},
                   {36, {"RGB12V1packed"}},
                   {48, {"RGB10packed", "BGR10packed", "RGB12packed", "BGR12packed"}}},
                  Code, 0);
}

// BayerRG12 becomes "Bayer12" and gives 12; Mono8 is not listed and gets its 8 from the fallback.
int BaslerPixelBitSize(int32_t Code) {
    return LookUp({{10, {"Mono10", "Mono10packed", "Mono10p", "Bayer10"}},
                   {12, {"Mono12", "Mono12packed", "Mono12p", "Bayer12"}},
                   {16, {"Mono16"}}},
                  Code, 8);
}

bool IsBayerType(int32_t Code) { return PixelTypeName(Code).startsWith(QStringLiteral("Bayer")); }

// Bayer codes carry the mono flag as well, hence the test by name. For -1 all bits are set and no
// name matches, so it is not colour.
bool IsColourType(int32_t Code) { return (Code & PYLON_PIXEL_MONO_FLAG) == 0 || IsBayerType(Code); }

TImageFormat BaslerImageFormat(int32_t Code) {
    const QString name = DepthName(Code);
    if (name == QStringLiteral("Mono8")) return IFmono8;
    if (name == QStringLiteral("Bayer8")) return IFcolor8;
    if (name == QStringLiteral("Mono10") || name == QStringLiteral("Mono12") || name == QStringLiteral("Mono16"))
        return IFmono16;
    if (name == QStringLiteral("Bayer10") || name == QStringLiteral("Bayer12")) return IFcolor16;
    // RGB and packed mono types end here, even those IsColourType accepts.
    return IFUnknown;
}

}  // namespace zentrel
