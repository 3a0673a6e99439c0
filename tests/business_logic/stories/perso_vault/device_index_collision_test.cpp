// Two devices that join a vault at the same moment take the same next device index. A device of
// this program claims it; the other one here takes it without a claim and sends what it makes as
// it made it. Both make elements numbered from "2_0" on: every device of this program still
// shows every element, each edited apart, and the device of this program moves to a free index
// before it sends anything more.
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/external_models/events/kelvaro_event.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/methods/received_events.h"
#include "business_logic/stories/perso_vault/pairing_test_support.h"
#include "business_logic/stories/perso_vault/perso_servers_test_support.h"

#include <gtest/gtest.h>

#include <optional>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// A device that takes the next device index of the pairing data without claiming it, and sends
// its events as it made them, whatever the others sent meanwhile.
class UnclaimedIndexDevice {
public:
    UnclaimedIndexDevice(SimulatedNetwork& network, const QString& name) : device(network, name), _name(name) {}

    void pair(const QString& code, const std::optional<QString>& password) {
        DevicePairingDataToTransfer data = readPairingCode(device, code, password).first;
        _syncId = data.syncID;
        _authCode = data.syncAuthCode;
        _key = data.syncKey;
        std::vector<KelvaroEvent> received;
        for (const auto& [index, event] : data.events) {
            received.push_back(event);
            _log.insert_or_assign(index, event);
        }
        index = KelvaroEventListX::nextDeviceIndex(received);
        _queue.push_back(DeviceAdditionEvent{index, _name, QStringLiteral("6.0.0"), device.clock->now()});
    }

    QString createAccount(const QString& name) {
        const QString id = QString::number(index) + QLatin1Char('_') + QString::number(++_counter);
        auto creation =
            std::get<InternetAccountCreationEvent>(accountCreation(id, QStringLiteral("pw-") + name).variant());
        creation.name = name;
        _queue.push_back(std::move(creation));
        return id;
    }
    void queue(KelvaroEvent event) { _queue.push_back(std::move(event)); }

    // A shared vault with a name, this device as its creator and one account, its log sent at
    // once; its creation in the vault is queued. Gives its id in the vault.
    QString createSharedVault(const QString& name, const QString& accountName) {
        auto api = device.env->api;
        const QString id = QString::number(index) + QLatin1Char('_') + QString::number(++_counter);
        const QString serverId = runTask(api->createSharedVault(_syncId, _authCode, index));
        const QString key = device.env->cryptography->generateRandomSecretKey();
        _queue.push_back(SharedVaultCreationEvent{id, serverId, key});
        auto account = std::get<InternetAccountCreationEvent>(
            accountCreation(QStringLiteral("1_") + QString::number(index) + QStringLiteral("_0"),
                            QStringLiteral("pw-") + accountName)
                .variant());
        account.name = accountName;
        const std::vector<KelvaroEvent> log{SharedVaultNameEditionEvent{name},
                                            SharedVaultRecipientAdditionEvent{1, _syncId, _name}, account};
        std::vector<EncryptedEventQueueItem> items;
        for (std::size_t i = 0; i < log.size(); ++i)
            items.push_back(
                {std::int64_t(i), encryptEvent(*device.env->cryptography, log[i], SecretBytes::fromBase64(key))});
        runTask(api->updateSharedVaultEvents(_syncId, _authCode, index, serverId, std::move(items), {}));
        return id;
    }

    // Takes what the others sent, then sends the queue as it stands.
    void synchronise() {
        auto api = device.env->api;
        const SecretBytes key = SecretBytes::fromBase64(_key);
        const std::int64_t last = _log.empty() ? -1 : _log.rbegin()->first;
        const PersoVaultEventsResponse received = runTask(api->getPersoVaultEvents(_syncId, _authCode, last, index));
        for (const ServerEventResponse& item : received.events)
            if (auto event = readReceivedEvent(item, key)) _log.insert_or_assign(item.eventIndex, std::move(*event));
        if (_queue.empty()) return;
        std::vector<EncryptedEventQueueItem> items;
        for (std::size_t i = 0; i < _queue.size(); ++i)
            items.push_back({std::int64_t(i), encryptEvent(*device.env->cryptography, _queue[i], key)});
        const auto inserted = runTask(api->updatePersoVaultEvents(_syncId, _authCode, index, std::move(items), {}));
        for (std::size_t i = 0; i < _queue.size(); ++i) _log.insert_or_assign(inserted.at(std::int64_t(i)), _queue[i]);
        _queue.clear();
    }

    // Whether it received a change of that account's password to that one.
    bool receivedPassword(const QString& id, const QString& password) const {
        return std::any_of(_log.begin(), _log.end(), [&](const auto& entry) {
            const auto* edit = std::get_if<InternetAccountPasswordEditionEvent>(&entry.second.variant());
            return edit && edit->elId == id && edit->pwd == password;
        });
    }

    SimulatedDevice device;
    std::int64_t index = -1;

private:
    QString _name, _syncId, _authCode, _key;
    IndexedEventList _log;
    std::vector<KelvaroEvent> _queue;
    std::int64_t _counter = -1;
};

// A laptop's vault, to which a phone of this program and a tablet that claims nothing are paired
// with codes made before either joined.
struct ThreeDevices : Servers {
    SimulatedDevice laptop{network, "laptop"}, phone{network, "phone"};
    UnclaimedIndexDevice tablet{network, "tablet"};
    std::shared_ptr<PersoVaultOrchestrator> onLaptop, onPhone;

    explicit ThreeDevices(bool overHttp = false, std::optional<QString> password = std::nullopt) : Servers(overHttp) {
        onLaptop = newVault(laptop, password);
        runTask(createAccount(onLaptop, "laptop's"));
        const QString phoneCode = runTask(onLaptop->pairing().generateDevicePairingCode()).physicalTransferCodes;
        const QString tabletCode = runTask(onLaptop->pairing().generateDevicePairingCode()).physicalTransferCodes;
        onPhone = pairDevice(phone, phoneCode, password);
        tablet.pair(tabletCode, password);
    }

    void synchroniseAll() {
        for (int pass = 0; pass < 2; ++pass) {
            runTask(onLaptop->synchro().launchDeviceSynchroThenRefreshState());
            runTask(onPhone->synchro().launchDeviceSynchroThenRefreshState());
            tablet.synchronise();
        }
    }
};

QString idOf(const PersoVaultOrchestrator& vault, const QString& name) {
    for (const auto& account : vault.unlockedState()->internetAccounts)
        if (account->name == name) return account->id;
    return QString();
}

// Each shared vault the vault shows, by id, with its name and the accounts it holds.
std::string sharedVaults(const PersoVaultOrchestrator& vault) {
    const auto state = vault.unlockedState();
    QStringList lines;
    for (const auto& [id, sharedVault] : state->sharedVaults.entries()) {
        QStringList held;
        for (const auto& account : state->internetAccounts)
            if (account->id.startsWith(id + QLatin1Char('/'))) held << account->name;
        held.sort();
        QString placed;
        if (const QString* folderId = state->sharedVaultParentMap.find(id))
            for (const auto& folder : state->folders)
                if (folder->id == *folderId) placed = QStringLiteral(" in ") + folder->name;
        lines << id + QStringLiteral(" \"") + sharedVault->name + QLatin1Char('"') + placed +
                     QStringLiteral(" holds ") + held.join(", ");
    }
    lines.sort();
    return lines.join(QStringLiteral(" | ")).toStdString();
}

QString deviceNames(const PersoVaultOrchestrator& vault) {
    QStringList names;
    for (const auto& device : vault.unlockedState()->devices)
        names << QString::number(device.index) + QLatin1Char(' ') + device.name;
    names.sort();
    return names.join(QStringLiteral(", "));
}

// Every account's id, name and password, by id.
std::string accounts(const PersoVaultOrchestrator& vault) {
    QStringList lines;
    for (const auto& account : vault.unlockedState()->internetAccounts)
        lines << account->id + QLatin1Char(' ') + account->name + QLatin1Char(' ') + account->password;
    lines.sort();
    return lines.join(QStringLiteral(" | ")).toStdString();
}

}  // namespace

TEST(DeviceIndexCollision, ElementsMadeUnderOneIndexByTwoDevicesStayApartOnEveryDevice) {
    for (const bool overHttp : {false, true}) {
        SCOPED_TRACE(overHttp ? "over HTTP" : "in memory");
        ThreeDevices d(overHttp);
        ASSERT_EQ(d.onPhone->currentDeviceIndex(), 2);
        ASSERT_EQ(d.tablet.index, 2);

        // The phone's account reaches the server before the tablet's addition; the phone's
        // rename of it is still queued when the tablet's account comes.
        runTask(createAccount(d.onPhone, "phone's"));
        ASSERT_EQ(idOf(*d.onPhone, "phone's"), "2_0");
        runTask(d.onPhone->elements().editInternetAccountName("2_0", "phone's, renamed"));

        // The tablet makes its own 2_0 and sends it with its addition.
        EXPECT_EQ(d.tablet.createAccount("tablet's"), "2_0");
        d.tablet.synchronise();

        // The phone finds its index held by the tablet and claims a new one; the answer to its
        // claim is lost, the next synchronisation goes on from there.
        if (d.faults()) {
            d.network.transport.loseAnswer("update-perso-vault-events");
            EXPECT_EQ(failureClass(d.onPhone->synchro().launchDeviceSynchro()), "HttpTransportException");
        }
        runTask(d.onPhone->synchro().launchDeviceSynchroThenRefreshState());
        EXPECT_EQ(d.onPhone->currentDeviceIndex(), 3);

        // Edits of each account reach every device: the tablet renames its own, the phone
        // changes the tablet's password.
        d.tablet.queue(InternetAccountNameEditionEvent{"2_0", "tablet's, renamed", d.network.clock->now()});
        d.tablet.synchronise();
        runTask(d.onPhone->synchro().launchDeviceSynchroThenRefreshState());
        runTask(d.onPhone->elements().editInternetAccountPassword(idOf(*d.onPhone, "tablet's, renamed"), "new"));
        runTask(createAccount(d.onPhone, "phone's second"));
        d.synchroniseAll();

        const std::string expected =
            "1_0 laptop's pw-laptop's | 2_0 tablet's, renamed new | 2_0~1 phone's, renamed pw-phone's | "
            "3_0 phone's second pw-phone's second";
        EXPECT_EQ(accounts(*d.onLaptop), expected);
        EXPECT_EQ(accounts(*d.onPhone), expected);
        EXPECT_TRUE(d.tablet.receivedPassword("2_0", "new"));
        // The phone is listed once, under the index it moved to.
        EXPECT_EQ(stateDeviceIndexes(*d.onLaptop), (std::vector<std::int64_t>{1, 2, 3}));
        EXPECT_EQ(stateDeviceIndexes(*d.onPhone), (std::vector<std::int64_t>{1, 2, 3}));
        EXPECT_EQ(d.onLaptop->rawContent()->eventList, d.onPhone->rawContent()->eventList);
    }
}

TEST(DeviceIndexCollision, WhatTheDeviceStillHeldGoesOutUnderItsNewIndex) {
    ThreeDevices d(false, QStringLiteral("secret"));
    // The phone makes an account and renames it while the server cannot be reached; the
    // tablet's 2_0 and addition reach the server first.
    d.network.transport.dropConnection("get-perso-vault-events");
    EXPECT_EQ(failureClass(createAccount(d.onPhone, "phone's")), "HttpTransportException");
    runTask(d.onPhone->elements().editInternetAccountName(idOf(*d.onPhone, "phone's"), "phone's, renamed"));
    EXPECT_EQ(d.tablet.createAccount("tablet's"), "2_0");
    d.tablet.synchronise();

    // The phone moves, but its claim of the new index does not reach the server: the move is
    // saved with all it still holds, and the program starts again from the file.
    d.network.transport.dropConnection("update-perso-vault-events");
    EXPECT_EQ(failureClass(d.onPhone->synchro().launchDeviceSynchro()), "HttpTransportException");
    const std::int64_t vaultIndex = d.onPhone->publicDescription().index;
    d.onPhone.reset();
    d.phone.restart();
    d.onPhone = d.phone.vault(vaultIndex);
    runTask(d.onPhone->password().authWithPassword("secret"));
    EXPECT_EQ(d.onPhone->currentDeviceIndex(), 3);

    d.synchroniseAll();
    EXPECT_EQ(d.onPhone->currentDeviceIndex(), 3);
    const std::string expected =
        "1_0 laptop's pw-laptop's | 2_0 tablet's pw-tablet's | 3_0 phone's, renamed pw-phone's";
    EXPECT_EQ(accounts(*d.onLaptop), expected);
    EXPECT_EQ(accounts(*d.onPhone), expected);
    // The other devices read the phone's password under its new index.
    EXPECT_EQ(masterPasswordOfDevice(*d.onLaptop, 3), "secret");
}

TEST(DeviceIndexCollision, SharedVaultsMadeUnderOneIdByTwoDevicesAreBothShownOnEveryDevice) {
    for (const bool overHttp : {false, true}) {
        SCOPED_TRACE(overHttp ? "over HTTP" : "in memory");
        ThreeDevices d(overHttp, QStringLiteral("secret"));

        // The phone's shared vault, and an account in it, reach the server first.
        EXPECT_EQ(runTask(d.onPhone->sharing().createSharedVault(QStringLiteral("phone's team"), "phone")), "2_0");
        runTask(d.onPhone->elements().createInternetAccount(
            "phone's shared", "me", "pw", std::nullopt, QStringList{"https://example.test"}, std::nullopt, "2_0/0_0"));
        // Its placement in a folder is still queued when the tablet's shared vault comes.
        runTask(d.onPhone->folders().createFolder("phone's folder", "0_0"));
        QString folderId;
        for (const auto& folder : d.onPhone->unlockedState()->folders)
            if (folder->name == "phone's folder") folderId = folder->id;
        runTask(d.onPhone->folders().moveSharedVaultIntoFolder("2_0/0_0", folderId, false));
        // The tablet makes its own 2_0 and sends it with its addition.
        EXPECT_EQ(d.tablet.createSharedVault("tablet's team", "tablet's shared"), "2_0");
        d.tablet.synchronise();

        // The laptop's first pull of a shared vault's log is cut: the next one gets it.
        if (d.faults()) {
            d.network.transport.dropConnection("get-shared-vault-events");
            EXPECT_FALSE(runTask(d.onLaptop->synchro().launchFullSynchro()).empty());
        }
        for (int pass = 0; pass < 2; ++pass) {
            runTask(d.onPhone->synchro().launchFullSynchro());
            runTask(d.onLaptop->synchro().launchFullSynchro());
        }
        EXPECT_EQ(d.onPhone->currentDeviceIndex(), 3);

        // A device paired afterwards reads the same log.
        SimulatedDevice desktop(d.network, "desktop");
        const QString code = runTask(d.onLaptop->pairing().generateDevicePairingCode()).physicalTransferCodes;
        auto onDesktop = pairDevice(desktop, code, QStringLiteral("secret"));
        runTask(onDesktop->synchro().launchFullSynchro());

        const std::string expected =
            "2_0 \"tablet's team\" holds tablet's shared | 2_0~1 \"phone's team\" in phone's folder holds phone's "
            "shared";
        EXPECT_EQ(sharedVaults(*d.onLaptop), expected);
        EXPECT_EQ(sharedVaults(*d.onPhone), expected);
        EXPECT_EQ(sharedVaults(*onDesktop), expected);

        // The phone's shared vault took its new id with its file: started again, the phone shows
        // both before it synchronises, and goes on with both after.
        const std::int64_t vaultIndex = d.onPhone->publicDescription().index;
        d.onPhone.reset();
        d.phone.restart();
        d.onPhone = d.phone.vault(vaultIndex);
        runTask(d.onPhone->password().authWithPassword("secret"));
        EXPECT_EQ(sharedVaults(*d.onPhone), expected);
        runTask(d.onPhone->elements().editInternetAccountName(idOf(*d.onPhone, "phone's shared"), "phone's, renamed"));
        runTask(d.onPhone->synchro().launchFullSynchro());
        runTask(d.onLaptop->synchro().launchFullSynchro());
        EXPECT_EQ(sharedVaults(*d.onLaptop),
                  "2_0 \"tablet's team\" holds tablet's shared | "
                  "2_0~1 \"phone's team\" in phone's folder holds phone's, renamed");
        // No file of one shared vault was read under the other's key.
        for (const auto& report : d.phone.reporter->reports)
            ADD_FAILURE() << report.storyName.toStdString() << ": " << report.text.toStdString();
    }
}

TEST(DeviceIndexCollision, RevokingADeviceNeverRevokesAnother) {
    ThreeDevices d;
    d.tablet.synchronise();
    runTask(d.onLaptop->synchro().launchDeviceSynchroThenRefreshState());
    // The phone has not moved yet: the laptop lists two devices of index 2, and a removal of
    // that index would take both.
    ASSERT_EQ(stateDeviceIndexes(*d.onLaptop), (std::vector<std::int64_t>{1, 2, 2}));
    const auto queued = d.onLaptop->rawContent()->eventQueue.size();
    EXPECT_EQ(failureClass(d.onLaptop->devices().revokeDevice(2)), "std: two devices hold the index to revoke");
    EXPECT_EQ(d.onLaptop->rawContent()->eventQueue.size(), queued);

    // Once the phone has moved, each device is listed once, and revoking the tablet leaves the
    // phone, which goes on synchronising.
    runTask(d.onPhone->synchro().launchDeviceSynchroThenRefreshState());
    runTask(d.onLaptop->synchro().launchDeviceSynchroThenRefreshState());
    EXPECT_EQ(deviceNames(*d.onLaptop), "1 laptop, 2 tablet, 3 phone");
    runTask(d.onLaptop->devices().revokeDevice(2));
    runTask(d.onPhone->synchro().launchDeviceSynchroThenRefreshState());
    runTask(d.onLaptop->synchro().launchDeviceSynchroThenRefreshState());
    EXPECT_EQ(deviceNames(*d.onLaptop), "1 laptop, 3 phone");
    EXPECT_EQ(deviceNames(*d.onPhone), "1 laptop, 3 phone");
}
