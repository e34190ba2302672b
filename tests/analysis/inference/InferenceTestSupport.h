#pragma once
// A test fixture for the inference binding and the judge: a program log in
// a temporary folder whose lines are collected, message boxes recorded
// instead of shown, and the binding stopped again after each test.

#include "../LoggedTestSupport.h"
#include "analysis/inference/Dravik.h"
#include "TestSupport.h"

namespace zentrel::test {

class InferenceTest : public TLoggedTest {
protected:
    void TearDown() override {
        StopInferenceLibrary();
        TLoggedTest::TearDown();
    }

    static QString Model(const QString& name) {
        return FixturePath(QStringLiteral("models/generated/%1.json").arg(name));
    }
};

}  // namespace zentrel::test
