#pragma once
// Feature ids: eight ASCII characters packed into an unsigned 64-bit integer,
// the first character in the lowest byte. Shorter texts are filled up with
// "*", longer ones cut to their first eight characters.

#include <QString>
#include <cstdint>

namespace zentrel {

using TFeatureID = uint64_t;

TFeatureID FeatureIdFromText(const QString& text);
QString FeatureIdToText(TFeatureID id);

// Id texts of the registered filters and extractors that other code refers to
// by id, also when the member itself is not registered.
inline const QString HaralickIdText = QStringLiteral("Haralick");
inline const QString ZernikeIdText = QStringLiteral("Zernike ");
inline const QString TembrookIdText = QStringLiteral("TestTest");
inline const QString HistoEqualizationIdText = QStringLiteral("HISTOEQU");

}  // namespace zentrel
