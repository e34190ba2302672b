#pragma once
// The learned feature extractors: features that a trained neural network
// computes from a 512 x 512 sample image.
//
// TDeeplyLearned is the frame of models kept as folders; it extracts
// nothing. TKeras runs a Keras model file of the Keras model folder (in the
// inference library's JSON format) through a TFdeep of its own and takes the
// model's output values as the features. Its one parameter, "Model", names
// the file; setting another name loads that model and brings the extractor's
// Width to the model's input side.
//
// The inference library serves one thread at a time, so calls of one TKeras
// from several threads are kept apart by the caller.

#include "analysis/FeatureExtractor.h"

#include <memory>

namespace zentrel {

class TFdeep;

class TDeeplyLearned : public TFeatureExtractor {
public:
    TDeeplyLearned() : TFeatureExtractor(false) {}
    TFeatureID FeatureID() const override;
    int ParCount() const override { return 1; }
    QString ParName(int n) const override;
    TParType ParType(int) const override { return TParType::ptString; }
    // The model folder names of the catalogue's TensorFlow folder.
    std::optional<QStringList> ParValueList(int n) const override;
    bool Init(int Side) override;
    int Extraction(const uint8_t* M, TFeatureData& fp) override;
    // The inference library serves one thread at a time.
    bool ConcurrentExtraction() const override { return false; }

    QString inputname;   // the model's input tensor, set by Init
    QString outputname;  // the layer giving the features, set by Init
};

class TKeras : public TDeeplyLearned {
public:
    TKeras();
    ~TKeras() override;

    TFeatureID FeatureID() const override;
    QString FeatureName() const override;
    QString ParName(int n) const override;
    // The file names of the catalogue's Keras folder.
    std::optional<QStringList> ParValueList(int n) const override;
    bool Init(int Side) override;
    // The depth of the model's first output; 0 without a model.
    int GetExpectedSize() const override;
    // A value other than the current one is stored and its model loaded from
    // the Keras folder; a loaded model's input side becomes Width (through
    // Init, which may replace a value that is not in the list). A value that
    // is not a bare file name loads nothing and leaves no model.
    void SetParValue(int n, const QVariant& Value) override;
    // M is a 512 x 512 image. It is halved to the model's input side (512,
    // 256, 128 or 64) and fp.Data gets the model's output values; a model of
    // any other side, no model or a failing prediction leaves fp.Data as it
    // was. Returns the number of values in fp.Data.
    int Extraction(const uint8_t* M, TFeatureData& fp) override;

    const TFdeep& Model() const { return *fdeep; }

private:
    std::unique_ptr<TFdeep> fdeep;
};

}  // namespace zentrel
