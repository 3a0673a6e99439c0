#pragma once
// The build names the tests' data folders and helper programs relative to the test program's own
// folder, so that no compiler command holds the folder of one clone.

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace kelvaro::testing {

// A path the build gave relative to the running test program's folder, made absolute.
inline QString besideTestProgram(const char* relativePath) {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromUtf8(relativePath));
}

}  // namespace kelvaro::testing
