#pragma once
// Small files written and read back by the tests that rename items on the disk.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace file_fixtures {

inline void write_file(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

// The file's content; "<missing>" when it cannot be read.
inline QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace file_fixtures
