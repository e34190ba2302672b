/*
 * Produces a predictable feature series from a running counter. Init sets the counter back, and
 * each Extraction carries on where the last one ended, so the values depend on the order of calls.
 */
#include "analysis/svmtest.h"

#include "analysis/FeatureData.h"

namespace zentrel {

TFeatureID TSvmTest::FeatureID() const { return FeatureIdFromText(QStringLiteral("TESTSVM")); }

QString TSvmTest::FeatureName() const { return QStringLiteral("Test SVM"); }

bool TSvmTest::Init(int Side) {
    TFeatureExtractor::Init(Side);
    Number = 0;
    return true;
}

int TSvmTest::Extraction(const uint8_t*, TFeatureData& fp) {
    fp.Data.resize(static_cast<size_t>(GetExpectedSize()));
    for (double& value : fp.Data) {
        // The cast avoids integer division: Number 2 gives 2/3, not 0.
        value = static_cast<double>(Number) / (Number + 1);
        ++Number;
    }
    return GetExpectedSize();
}

}  // namespace zentrel
