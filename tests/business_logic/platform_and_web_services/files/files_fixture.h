/*
 * Gives each test its own temporary directory and a KelvaroFiles object that works in it. The
 * helpers take names as they stand on disk, prefix included, and go through plain Qt calls, so
 * what a test checks does not rest on the code it tests.
 */
#pragma once
// A files directory in a temporary folder, with helpers to place and read files in it.

#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace kelvaro::testing {

class FilesFixture : public ::testing::Test {
protected:
    QString path(const QString& nameOnDisk) const { return temp.file(nameOnDisk); }

    // A failed open ends this helper only, and the calling test runs on. The bytes are flushed
    // when f goes out of scope.
    void place(const QString& nameOnDisk, const QByteArray& bytes) const {
        QFile f(path(nameOnDisk));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // None means the file could not be opened; an empty file gives an empty array.
    std::optional<QByteArray> content(const QString& nameOnDisk) const {
        QFile f(path(nameOnDisk));
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        return f.readAll();
    }

    bool exists(const QString& nameOnDisk) const { return QFileInfo::exists(path(nameOnDisk)); }

    QFileDevice::Permissions permissions(const QString& nameOnDisk) const { return modeOf(path(nameOnDisk)); }

    // Owner, group and other bits only (the "user" bits repeat the owner's).
    static QFileDevice::Permissions modeOf(const QString& fullPath) {
        return QFileInfo(fullPath).permissions() &
               (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
                QFileDevice::ExeOther);
    }

    QStringList names() const {
        // System also lists FIFOs and broken links; sorting by name lets tests compare whole
        // lists.
        return QDir(temp.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    static constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

    // Declared before files, whose initialiser needs its path.
    TempDir temp;
    std::shared_ptr<KelvaroFiles> files = KelvaroFiles::inDirectory(temp.path());
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
};

}  // namespace kelvaro::testing
