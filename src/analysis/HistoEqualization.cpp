/*
 * Plugs EqualizeHistogram into the feature-extractor interface, taking fWidth squared as the byte
 * count, widened to 64 bits before multiplying to avoid int overflow.
 */
#include "analysis/HistoEqualization.h"

#include "analysis/CenterFinding.h"

namespace zentrel {

TFeatureID THistogramEqualization::FeatureID() const { return FeatureIdFromText(HistoEqualizationIdText); }

QString THistogramEqualization::FeatureName() const { return QStringLiteral("Histogram Equalization"); }

void THistogramEqualization::Filter(uint8_t* M) { EqualizeHistogram(M, int64_t(fWidth) * fWidth); }

}  // namespace zentrel
