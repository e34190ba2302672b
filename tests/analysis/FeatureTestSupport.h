#pragma once
// Helpers of the feature tests: byte fixtures written as annotated hex text
// and a small extractor with one parameter of every type.

#include "analysis/FeatureData.h"
#include "analysis/FeatureExtractor.h"
#include "core/streams/Streams.h"

#include <QByteArray>
#include <QString>

namespace zentrel::test {

// Pairs of hex digits separated by blanks; anything after '#' on a line is a comment.
inline QByteArray Hex(const char* text) {
    QByteArray digits;
    for (const QByteArray& line : QByteArray(text).split('\n')) {
        const qsizetype comment = line.indexOf('#');
        digits += (comment < 0 ? line : line.left(comment)).simplified().replace(" ", "");
    }
    return QByteArray::fromHex(digits);
}

inline QByteArray Written(const auto& object) {
    TMemoryStream st;
    object.SaveToStream(st);
    return st.Bytes();
}

// Parameters: "Flag" Boolean, "Count" integer 5..1000, "Scale" single,
// "Mode" string out of A, B, C, D (or of an empty list).
class TParExtractor : public TFeatureExtractor {
public:
    explicit TParExtractor(const QString& id = QStringLiteral("PARTEST"), bool emptyModes = false)
        : TFeatureExtractor(false), FId(FeatureIdFromText(id)), FEmptyModes(emptyModes) {}
    TFeatureID FeatureID() const override { return FId; }
    int ParCount() const override { return 4; }
    QString ParName(int n) const override {
        static const char* names[] = {"Flag", "Count", "Scale", "Mode"};
        return QString::fromLatin1(names[n]);
    }
    TParType ParType(int n) const override {
        static const TParType types[] = {TParType::ptBoolean, TParType::ptInteger, TParType::ptSingle,
                                         TParType::ptString};
        return types[n];
    }
    QVariant ParMin(int n) const override { return n == 1 ? QVariant(5) : QVariant(); }
    QVariant ParMax(int n) const override { return n == 1 ? QVariant(1000) : QVariant(); }
    std::optional<QStringList> ParValueList(int n) const override {
        if (n != 3) return std::nullopt;
        return FEmptyModes ? QStringList() : QStringList{"A", "B", "C", "D"};
    }
    int Extraction(const uint8_t* M, TFeatureData& fp) override {
        fp.Data = {double(M[0]), double(GetParValue(1).toInt())};
        return 2;
    }

private:
    TFeatureID FId;
    bool FEmptyModes;
};

}  // namespace zentrel::test
