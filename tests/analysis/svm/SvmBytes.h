#pragma once
// Stream fixtures of the support-vector model written field by field, so
// the tests compare the model's streams with bytes that do not come from
// its own writer.

#include <QByteArray>
#include <cstdint>
#include <cstring>

namespace zentrel::test {

struct TBytes {
    QByteArray b;

    template <typename T>
    TBytes& raw(T v) {
        b.append(reinterpret_cast<const char*>(&v), sizeof v);
        return *this;
    }
    TBytes& i(int32_t v) { return raw(v); }
    TBytes& d(double v) { return raw(v); }
    TBytes& zeros(int n) {
        b.append(QByteArray(n, '\0'));
        return *this;
    }
    TBytes& node(int32_t index, double value) { return i(index).d(value); }
    // The 16-byte node of the oldest streams.
    TBytes& wideNode(int32_t index, double value) { return i(index).i(0).d(value); }
    TBytes& add(const TBytes& other) {
        b.append(other.b);
        return *this;
    }
};

// The parameter record: C-SVC, RBF, degree 3, gamma, coef0 0, cache 100,
// eps 0.001, C, no weights, nu 0.5, p 0.1, shrinking 1, probability.
inline TBytes RbfRecord(double gamma, double C, int probability = 0) {
    TBytes t;
    t.i(0).i(2).i(3).d(gamma).d(0).d(100).d(0.001).d(C).i(0).d(0.5).d(0.1).i(1).i(probability);
    return t;
}

// The same as the 88-byte packed image of the oldest streams.
inline TBytes PackedImage(double gamma, double C) {
    TBytes t;
    t.i(0).i(2).i(3).d(gamma).d(0).d(100).d(0.001).d(C).i(0).i(0).i(0).d(0.5).d(0.1).i(1).i(0);
    return t;
}

// The same as the 96-byte image with Doubles on 8-byte boundaries.
inline TBytes AlignedImage(double gamma, double C) {
    TBytes t;
    t.i(0).i(2).i(3).i(0).d(gamma).d(0).d(100).d(0.001).d(C).i(0).i(0).i(0).i(0).d(0.5).d(0.1).i(1).i(0);
    return t;
}

// A two-class model of three support vectors in two features (the second
// vector lacks its second value), indices 1, 2 and 4 of four training rows.
inline TBytes TwoClassModelTail(bool withIndices) {
    TBytes t;
    t.i(2).i(3);                        // nr_class, l
    t.d(1.0).d(0.5).d(-1.5);            // sv_coef
    t.i(8);                             // T
    t.node(1, 0.1).node(2, 0.2).node(-1, 0);
    t.node(1, 0.3).node(-1, 0);
    t.node(1, 0.9).node(2, 0.8).node(-1, 0);
    t.i(1).d(0.25);                     // rho
    t.i(0).i(0);                        // probA, probB
    if (withIndices) t.i(3).i(1).i(2).i(4);
    t.i(2).i(1).i(2);                   // label
    t.i(2).i(2).i(1);                   // nSV
    return t;
}

// Four training rows of two features, the second without its second value,
// padded with a terminator to the longest row's three nodes.
inline TBytes FourRowProblem() {
    TBytes t;
    t.i(4).d(1).d(1).d(2).d(2).i(3);
    t.node(1, 0.1).node(2, 0.2).node(-1, 0);
    t.node(1, 0.3).node(-1, 0).node(-1, 0);
    t.node(1, 0.5).node(2, 0.6).node(-1, 0);
    t.node(1, 0.9).node(2, 0.8).node(-1, 0);
    return t;
}

// The parameter block: marker, record, metric, n_fold, the grid.
inline TBytes ParamsBlock(const TBytes& record, int metric, int n_fold) {
    TBytes t;
    t.i(100).add(record).i(metric).i(n_fold);
    t.d(-5).d(15).d(2).d(-15).d(3).d(2);
    return t;
}

}  // namespace zentrel::test
