#pragma once
// Byte fixtures written by hand as annotated hexadecimal text: pairs of hex
// digits separated by blanks, anything after '#' on a line is a comment.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include "TestSupport.h"

namespace zentrel::test {

inline QByteArray HexFixture(const QString& name) {
    QFile file(FixturePath(QStringLiteral("imaging/") + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    QByteArray digits;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype comment = line.indexOf('#');
        digits += (comment < 0 ? line : line.left(comment)).simplified().replace(" ", "");
    }
    return QByteArray::fromHex(digits);
}

}  // namespace zentrel::test
