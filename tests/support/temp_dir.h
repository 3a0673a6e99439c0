#pragma once
// A temporary directory for a test, removed afterwards.

#include <QDir>
#include <QTemporaryDir>

namespace kelvaro::testing {

class TempDir {
public:
    TempDir() { _dir.setAutoRemove(true); }
    QString path() const { return _dir.path(); }
    QString file(const QString& name) const { return QDir(_dir.path()).filePath(name); }

private:
    QTemporaryDir _dir;
};

}  // namespace kelvaro::testing
