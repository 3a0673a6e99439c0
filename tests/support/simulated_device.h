#pragma once
// Simulated devices: each one a whole installation of the program (its own files directory,
// settings, persistors and locks, vault list and states, fake clock and timers, fast Argon2
// limits, a scriptable biometry and vault files that can fail on demand) in the test's process,
// so an engine test runs two or three devices side by side:
//
//     SimulatedNetwork network;
//     SimulatedDevice phone(network), laptop(network);
//     auto vault = phone.createVault("Perso", "secret-1");
//
// The devices share the network's fake personal server through its fake transport. A test that
// works on a vault's own methods includes the vault's header: this one only names the vault, so a
// change to it does not rebuild every test that runs a device.

#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/platform_and_web_services/device_metadata/device_metadata_provider.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/persistors/perso_vault_persistor.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "business_logic/stories/device_environment/biometric_store.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/device_environment/vault_file_store.h"
#include "foundation/exceptions/exceptions.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity_source.h"
#include "support/fake_personal_server.h"
#include "support/fake_transport.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

#include <coroutine>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kelvaro {
class PersoVaultOrchestrator;
}

namespace kelvaro::testing {

// Argon2 at libsodium's minimum: the texts stay readable by any instance, tests stay fast.
inline CryptographyParameters fastCryptographyParameters() {
    return CryptographyParameters{PasswordHashLimits{1, 8192}, PasswordHashLimits{1, 8192}};
}

// The biometric keychain of a simulated device: the copies in memory, the prompt's outcomes
// scripted by the test (an empty script answers "ok" with the stored copy).
class FakeBiometry final : public BiometricStore {
public:
    QCoro::Task<void> setupBiometry(std::int64_t vaultIndex, QString masterPassword) override {
        if (failNextSetup || masterPassword.isEmpty()) {
            failNextSetup = false;
            throw BiometrySetupException(QStringLiteral("store refused"));
        }
        copies[vaultIndex] = std::move(masterPassword);
        co_return;
    }
    QCoro::Task<void> unsetupBiometry(std::int64_t vaultIndex) override {
        copies.erase(vaultIndex);
        co_return;
    }
    QCoro::Task<bool> hasBiometrySetup(std::int64_t vaultIndex) override { co_return copies.count(vaultIndex) > 0; }
    QCoro::Task<BiometryGetResult> getPasswordWithBiometry(std::int64_t vaultIndex, QString, QString) override {
        ++prompts;
        if (!script.empty()) {
            BiometryGetResult next = script.front();
            script.pop_front();
            co_return next;
        }
        const auto found = copies.find(vaultIndex);
        BiometryGetResult result;
        result.status = BiometryGetStatus::ok;
        if (found != copies.end()) result.itemValue = found->second;
        co_return result;
    }
    QCoro::Task<bool> isBiometryAvailable() override { co_return available; }

    // The stored copy of each vault that uses biometry.
    std::map<std::int64_t, QString> copies;
    // The outcomes of the next prompts.
    std::deque<BiometryGetResult> script;
    bool failNextSetup = false;
    bool available = true;
    int prompts = 0;
};

// Resumes on the next turn of the event loop.
struct YieldToEventLoop {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() noexcept {}
};

// The device's vault files, with writes that fail or wait on demand and counted reads.
class FlakyVaultFiles final : public VaultFileStore {
public:
    explicit FlakyVaultFiles(std::shared_ptr<VaultFileStore> real) : _real(std::move(real)) {}
    QCoro::Task<void> write(std::int64_t vaultIndex, QByteArray utf8) override {
        if (_holding) co_await HeldWrite{*this};
        if (failWrites > 0) {
            --failWrites;
            throw std::runtime_error("disk full");
        }
        auto real = _real;
        co_await real->write(vaultIndex, std::move(utf8));
        ++writes;
    }
    // While held, writes wait before touching the disk, so a test can act while a save is under
    // way; released, they go on in order on later turns of the event loop.
    void holdWrites() { _holding = true; }
    void releaseWrites() {
        _holding = false;
        for (auto waiting : std::exchange(_held, {}))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiting] { waiting.resume(); }, Qt::QueuedConnection);
    }
    int heldWrites() const { return int(_held.size()); }
    QCoro::Task<std::optional<QString>> read(std::int64_t vaultIndex) override {
        ++reads;
        // Always a later turn of the event loop, so a test can act while a read is under way.
        co_await YieldToEventLoop{};
        auto real = _real;
        co_return co_await real->read(vaultIndex);
    }
    QCoro::Task<std::optional<QByteArray>> readBytes(std::int64_t vaultIndex) override {
        ++reads;
        co_await YieldToEventLoop{};
        auto real = _real;
        co_return co_await real->readBytes(vaultIndex);
    }
    QCoro::Task<bool> exists(std::int64_t vaultIndex) override {
        auto real = _real;
        co_return co_await real->exists(vaultIndex);
    }
    int failWrites = 0;
    int reads = 0;
    int writes = 0;

private:
    struct HeldWrite {
        FlakyVaultFiles& files;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { files._held.push_back(h); }
        void await_resume() noexcept {}
    };
    std::shared_ptr<VaultFileStore> _real;
    bool _holding = false;
    std::vector<std::coroutine_handle<>> _held;
};

// Puts a folder with something in it where the one file of the directory that matches the
// pattern stands: no save can replace that file until the folder goes. Gives the folder's path,
// or an empty text (and a test failure) when not exactly one file matches.
inline QString blockFileWithAFolder(const QString& directory, const QString& pattern) {
    const QDir dir(directory);
    const QStringList files = dir.entryList({pattern}, QDir::Files);
    if (files.size() != 1) {
        ADD_FAILURE() << files.size() << " files match " << pattern.toStdString();
        return QString();
    }
    const QString path = dir.filePath(files.front());
    if (!QFile::remove(path) || !dir.mkpath(files.front() + QStringLiteral("/in-the-way"))) {
        ADD_FAILURE() << "the file cannot be replaced by a folder";
        return QString();
    }
    return path;
}

// What the simulated devices share: the fake personal server behind one fake transport, and
// the time they all read.
class SimulatedNetwork {
public:
    inline static const QString kPersoServerOrigin = QStringLiteral("https://perso.test");

    SimulatedNetwork() {
        transport.registerServer(QUrl(kPersoServerOrigin), personalServer);
        _installation = transport.install();
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeTimerFactory> timers = std::make_shared<FakeTimerFactory>(clock);
    std::shared_ptr<FakePersonalServer> personalServer = std::make_shared<FakePersonalServer>(clock);
    FakeTransport transport{timers};
    // Where the devices built afterwards reach the personal server (another one over HTTP).
    QString persoServerBaseUrl = kPersoServerOrigin + QStringLiteral("/api");

private:
    std::unique_ptr<FakeTransport::Installation> _installation;
};

// A device with nothing in it, reporting to the process's reporter unless given its own: for
// stories that only need their device's loader, indicator and reporter.
class BareDevice {
public:
    explicit BareDevice(std::shared_ptr<ErrorReporter> reporter = nullptr) {
        DeviceEnvironment::Options options;
        options.files = KelvaroFiles::inDirectory(dir.path());
        options.cryptographyParameters = fastCryptographyParameters();
        options.reporter = std::move(reporter);
        options.connectivitySource = networkState;
        env = DeviceEnvironment::create(std::move(options));
    }

    TempDir dir;
    // The network as the device hears of it: online until the test says otherwise.
    std::shared_ptr<FakeConnectivitySource> networkState = std::make_shared<FakeConnectivitySource>();
    std::shared_ptr<DeviceEnvironment> env;
};

class SimulatedDevice {
public:
    // The name is the computer's, which the device's "addDevice" events carry. A bench that
    // times what the user waits for gives the production limits of Argon2.
    explicit SimulatedDevice(SimulatedNetwork& network, QString name = QStringLiteral("device"),
                             CryptographyParameters cryptography = fastCryptographyParameters())
        : clock(network.clock),
          timers(network.timers),
          _persoServerBaseUrl(network.persoServerBaseUrl),
          _name(std::move(name)),
          _cryptography(cryptography) {
        _build();
    }
    ~SimulatedDevice() {
        // Work still running after this device goes (a synchronisation holding the environment)
        // must not count into it.
        if (env) env->browserExtensionRefresh = nullptr;
        // Lets the detached work of the device (locks, background undo) finish first.
        QCoreApplication::processEvents();
    }
    SimulatedDevice(const SimulatedDevice&) = delete;
    SimulatedDevice& operator=(const SimulatedDevice&) = delete;

    // A new personal vault in the device's list, unlocked and saved as a creation leaves it:
    // its queue holds the password-backup key and this device's addition. Without a password
    // it has the built-in one.
    std::shared_ptr<PersoVaultOrchestrator> createVault(const QString& name,
                                                        std::optional<QString> password = std::nullopt);

    std::shared_ptr<PersoVaultOrchestrator> vault(std::int64_t index) const {
        auto found = env->personalVault(index);
        if (!found) throw std::out_of_range("no personal vault of that index on the device");
        return found;
    }

    // Builds this device again over the same directory, as after a restart.
    void restart() {
        QCoreApplication::processEvents();
        env.reset();
        _build();
    }

    TempDir dir;
    std::shared_ptr<FakeClock> clock;
    std::shared_ptr<FakeTimerFactory> timers;
    std::shared_ptr<FakeBiometry> biometry = std::make_shared<FakeBiometry>();
    std::shared_ptr<FlakyVaultFiles> vaultFiles;
    std::shared_ptr<RecordingErrorReporter> reporter = std::make_shared<RecordingErrorReporter>();
    // The network as the device hears of it (not this machine's): online until the test says
    // otherwise.
    std::shared_ptr<FakeConnectivitySource> networkState = std::make_shared<FakeConnectivitySource>();
    std::shared_ptr<DeviceEnvironment> env;
    int browserRefreshes = 0;

private:
    QString _persoServerBaseUrl;
    QString _name;
    CryptographyParameters _cryptography;

    void _build() {
        DeviceEnvironment::Options options;
        options.files = KelvaroFiles::inDirectory(dir.path());
        options.cryptographyParameters = _cryptography;
        options.clock = clock;
        options.timers = timers;
        options.biometry = biometry;
        vaultFiles = std::make_shared<FlakyVaultFiles>(
            std::make_shared<PersistorVaultFileStore>(std::make_shared<PersoVaultPersistor>(options.files)));
        options.vaultFiles = vaultFiles;
        options.reporter = reporter;
        options.appVersion = QStringLiteral("6.0.0");
        options.persoServerBaseUrl = _persoServerBaseUrl;
        options.connectivitySource = networkState;
        options.deviceMetadata = std::make_shared<DeviceMetadataProvider>(
            reporter,
            DeviceMetadataSources{
                QStringLiteral("linux"), QStringLiteral("Linux version ???"), nullptr, [] { return false; },
                [name = _name] {
                    return SystemDescription{QStringLiteral("Test OS"), QString(), QStringLiteral("1.0"), name};
                }});
        env = DeviceEnvironment::create(std::move(options));
        env->browserExtensionRefresh = [this] { ++browserRefreshes; };
        runTask(env->_initVaultList());
    }
};

}  // namespace kelvaro::testing
