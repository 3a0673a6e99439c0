// The small files the program reads at start-up and cannot do without, with something else in
// their place: each read fails at once with a file error naming the file, and what is there
// stays as it was. (The settings and the vault list go on without theirs.)
#include "business_logic/platform_and_web_services/files/file_io.h"
#include "business_logic/platform_and_web_services/files/files_fixture.h"
#include "business_logic/platform_and_web_services/files/run_checked.h"
#include "business_logic/platform_and_web_services/local_log/local_logger.h"
#include "business_logic/platform_and_web_services/persistors/device_uuid_persistor.h"

#include <QCryptographicHash>

#include <sys/stat.h>

#include <gmock/gmock.h>

#include <functional>

namespace kelvaro::testing {
namespace {

using OwnedFilesTest = FilesFixture;

// Holds the persistor in this coroutine's own frame until the read has ended. Returning
// persistor.get() directly would destroy the persistor on return, while its task could still be
// using it.
QCoro::Task<void> readDeviceId(std::shared_ptr<KelvaroFiles> files, std::shared_ptr<FakeClock> clock) {
    DeviceUUIDPersistor persistor(std::move(files), std::move(clock));
    auto read = persistor.get();
    co_await std::move(read);
}

TEST_F(OwnedFilesTest, SomethingElseInPlaceOfAFileIsRefusedAndLeftAsItIs) {
    struct Reader {
        const char* file;
        qint64 bound;
        std::function<QCoro::Task<void>()> read;
    };
    // The bound only feeds the damage that makes an oversized file, so a new row needs the limit
    // its own reader applies.
    const Reader readers[] = {
        {"v6-uuid", kSmallFileMaxBytes, [&] { return readDeviceId(files, clock); }},
    };
    struct Damage {
        const char* name;
        std::function<void(const QString& path, qint64 bound)> make;
    };
    // A plain read would hang on the first two: opening a FIFO waits for a writer, and /dev/zero
    // has no end.
    const Damage damages[] = {
        {"FIFO", [](const QString& p, qint64) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); }},
        {"link to a device", [](const QString& p, qint64) { ASSERT_TRUE(QFile::link("/dev/zero", p)); }},
        {"file over its bound",
         [](const QString& p, qint64 bound) {
             QFile file(p);  // sparse: nothing is written
             ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(bound + 1));
         }},
    };
    // Describes what stands at the path without touching a FIFO or device. A link gives "1" and
    // its target, a FIFO just "0", and a regular file "0" and the hash of its bytes.
    const auto fingerprint = [this](const char* name) {
        const QFileInfo info(path(name));
        QByteArray print = QByteArray::number(int(info.isSymLink())) + info.symLinkTarget().toUtf8();
        if (info.isFile() && !info.isSymLink()) {
            QFile f(path(name));
            if (f.open(QIODevice::ReadOnly)) print += QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
        }
        return print;
    };
    for (const auto& reader : readers) {
        for (const auto& damage : damages) {
            SCOPED_TRACE(std::string(reader.file) + ", " + damage.name);
            // Clears what the previous damage left. Removing a link takes away the link itself,
            // not the device it points to.
            QFile::remove(path(reader.file));
            damage.make(path(reader.file), reader.bound);
            const QByteArray before = fingerprint(reader.file);
            // Only FileAccessError counts as a refusal. A read that succeeds is recorded as a
            // failure, and the loop goes on to the next damage.
            try {
                runChecked(reader.read());
                ADD_FAILURE() << "read";
            } catch (const FileAccessError& e) {
                EXPECT_THAT(e.what(), ::testing::HasSubstr(reader.file));
            }
            EXPECT_EQ(fingerprint(reader.file), before);
        }
        QFile::remove(path(reader.file));
    }
}

}  // namespace
}  // namespace kelvaro::testing
