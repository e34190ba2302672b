#include "analysis/models/Neurotic.h"

#include "analysis/FeatureData.h"
#include "analysis/inference/Dravik.h"
#include "analysis/models/NNModels.h"
#include "core/services/ErrorMessages.h"
#include "imaging/images/imagenation.h"

namespace zentrel {

namespace {

// The side of the sample images the learned extractors get.
constexpr int SampleSide = 512;

// How often a sample image is halved to reach a model's input side; -1 for
// a side that halving does not reach.
int HalvingsTo(int64_t side) {
    int halvings = 0;
    for (int64_t s = SampleSide; s >= 64; s /= 2, ++halvings)
        if (s == side) return halvings;
    return -1;
}

}  // namespace

TFeatureID TDeeplyLearned::FeatureID() const { return FeatureIdFromText(QStringLiteral("DeepBlue")); }

QString TDeeplyLearned::ParName(int) const { return QStringLiteral("Model Name"); }

std::optional<QStringList> TDeeplyLearned::ParValueList(int) const { return TensorFlowModelNames(); }

bool TDeeplyLearned::Init(int Side) {
    InitRoot(Side);
    inputname = QStringLiteral("io_tensors/InputTensor");
    outputname = QStringLiteral("FeaturesLayer");
    return true;
}

int TDeeplyLearned::Extraction(const uint8_t*, TFeatureData&) { return 0; }

TKeras::TKeras() : fdeep(std::make_unique<TFdeep>()) {}

TKeras::~TKeras() = default;

TFeatureID TKeras::FeatureID() const { return FeatureIdFromText(QStringLiteral("KerasMDL")); }

QString TKeras::FeatureName() const { return QStringLiteral("Keras Model"); }

QString TKeras::ParName(int) const { return QStringLiteral("Model"); }

std::optional<QStringList> TKeras::ParValueList(int) const { return KerasModelNames(); }

bool TKeras::Init(int Side) { return InitRoot(Side); }

int TKeras::GetExpectedSize() const { return static_cast<int>(fdeep->GetOutputShape(0).Depth); }

void TKeras::SetParValue(int n, const QVariant& Value) {
    if (Value.toString() == GetParValue(n).toString()) return;
    TDeeplyLearned::SetParValue(n, Value);
    const QString name = Value.toString();
    // The value comes from settings and stored feature sets; a folder part
    // would reach files outside the Keras folder.
    if (name.contains(u'/')) {
        ShowError(QStringLiteral("Model \"%1\" is not a file name of the Keras folder").arg(name));
        fdeep = std::make_unique<TFdeep>();
        return;
    }
    fdeep->LoadModel(KerasFolder() + name);
    const TShape5 input = fdeep->GetInputShape(0);
    if (input.Depth > 0) Init(static_cast<int>(input.Height));
}

int TKeras::Extraction(const uint8_t* M, TFeatureData& fp) {
    try {
        const TShape5 input = fdeep->GetInputShape(0);
        // The model reads Width x Height bytes of a square image.
        const int halvings = HalvingsTo(input.Height);
        if (input.Depth <= 0 || input.Width != input.Height || halvings < 0) return fp.Size();
        TByteVector halved;
        if (halvings > 0) halved = ReduceByteImage(M, SampleSide, SampleSide, halvings);
        const uint8_t* image = halvings > 0 ? halved.data() : M;
        const std::vector<float> values =
            fdeep->Predict(image, static_cast<int>(input.Width), static_cast<int>(input.Height));
        fp.Data.assign(values.begin(), values.end());
    } catch (...) {
        // Any failure leaves the features as they were.
    }
    return fp.Size();
}

}  // namespace zentrel
