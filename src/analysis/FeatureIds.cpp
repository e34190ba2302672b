/*
 * Converts feature ids between their eight-character text and the packed 64-bit number.
 */
#include "analysis/FeatureIds.h"

#include "platform/AnsiCodec.h"


namespace zentrel {

TFeatureID FeatureIdFromText(const QString& text) {
    QByteArray bytes = ToAnsi(text).left(8);
    while (bytes.size() < 8) bytes.append('*');
    TFeatureID id = 0;
    // Runs from the last character down, so the first ends in the lowest byte: "A" gives
    // 0x2A2A2A2A2A2A2A41.
    for (int i = 7; i >= 0; --i) id = (id << 8) | static_cast<uint8_t>(bytes[i]);
    return id;
}

QString FeatureIdToText(TFeatureID id) {
    char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((id >> (8 * i)) & 0xFF);
    return FromAnsi(bytes, sizeof(bytes));
}

}  // namespace zentrel
