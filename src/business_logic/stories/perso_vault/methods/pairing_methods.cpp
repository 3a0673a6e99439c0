// Pairing a new device with a personal vault: the inviting side leaves the vault's content on the
// server as a one-time transfer, the new side reads it back and makes its device index its own.

#include "business_logic/external_models/events/decode_failures.h"
#include "business_logic/external_models/events/kelvaro_event.h"
#include "business_logic/external_models/perso_vault/perso_content_writer.h"
#include "business_logic/platform_and_web_services/device_metadata/device_metadata_provider.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "business_logic/services/password/kelvaro_password_generator.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/methods/element_numbering.h"
#include "business_logic/stories/perso_vault/methods/perso_vault_create_method.h"
#include "business_logic/stories/perso_vault/methods/received_events.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/physical_data_transfer_methods.h"
#include "foundation/error_reporting.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/sync_lock.h"

#include <sodium.h>

#include <algorithm>
#include <string>
#include <utility>

namespace kelvaro {

namespace {

constexpr int kTransferHalfLength = 8;
// Each round loses only to a device that claimed the same index at the same moment; so many
// rounds in a row lost means something else is wrong.
constexpr int kMaxClaimRounds = 8;

const QString& claimTag() {
    static const QString tag = QStringLiteral("PairingMethods._claimDeviceIndex");
    return tag;
}

void wipeText(QString& text) {
    text.fill(QChar(u'\0'));
    text.clear();
}

void wipeBytes(QByteArray& bytes) {
    bytes.fill('\0');
    bytes.clear();
}

// What a password text adds to its message besides the base64 of the sealed bytes: its tag, the
// Argon2 limits, the salt and the nonce with their dashes (under a hundred bytes), with room.
constexpr std::int64_t kPasswordTextHeadBytes = 160;
// The keys and values of the transfer's request other than the encrypted data, with room.
constexpr std::int64_t kTransferRequestEnvelopeBytes = 1024;

std::int64_t passwordTextBytes(std::int64_t messageBytes) {
    const std::int64_t sealed = messageBytes + std::int64_t(crypto_secretbox_macbytes());
    return kPasswordTextHeadBytes + (sealed + 2) / 3 * 4;
}

// What a new device derives once, when it is made, from the events it receives: its device
// index from the device additions, its password-backup key from the last key generation. The
// removals come along so that it lists the same devices from the start.
bool isReadAtPairing(const KelvaroEvent& event) {
    return std::holds_alternative<DeviceAdditionEvent>(event.variant()) ||
           std::holds_alternative<DeviceRemovalEvent>(event.variant()) ||
           std::holds_alternative<PasswordBackupKeyGenerationEvent>(event.variant());
}

// Where each entry of the event list ends in a content's text (at the comma after it, or at the
// brace that closes the list), from the list's opening on: one pass over the bytes, through the
// strings as JSON writes them.
std::vector<std::int64_t> entryEnds(const QByteArray& text, std::int64_t listOpening) {
    std::vector<std::int64_t> ends;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (std::int64_t at = listOpening; at < text.size(); ++at) {
        const char c = text.at(at);
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth-- == 0) {
                if (at > listOpening) ends.push_back(at);
                return ends;
            }
        } else if (c == ',' && depth == 0) {
            ends.push_back(at);
        }
    }
    throw std::logic_error("a content's text whose event list is not closed");
}

bool isAdditionOf(const KelvaroEvent& event, std::int64_t deviceIndex) {
    const auto* added = std::get_if<DeviceAdditionEvent>(&event.variant());
    return added && added->deviceIndex == deviceIndex;
}

// A device that gave up an index added itself again under another one with the same name,
// version and date: it no longer holds the first.
bool leftByADeviceThatMovedOn(const std::vector<const DeviceAdditionEvent*>& additions, std::size_t at) {
    const DeviceAdditionEvent& left = *additions[at];
    return std::any_of(additions.begin() + std::ptrdiff_t(at) + 1, additions.end(), [&](const auto* later) {
        return later->deviceIndex != left.deviceIndex && later->name == left.name &&
               later->appVersion == left.appVersion && later->date == left.date;
    });
}

}  // namespace

std::int64_t PairingMethods::_pairingRequestBytesFor(std::int64_t contentBytes) {
    return passwordTextBytes(passwordTextBytes(contentBytes)) + kTransferRequestEnvelopeBytes;
}

QByteArray PairingMethods::_pairingContentText(const RawPersoVaultContent& content, std::int64_t requestBytes) {
    QByteArray whole = content.toJsonText();
    if (_pairingRequestBytesFor(whole.size()) <= requestBytes) return whole;

    // Where each entry of the list ends in the whole text; the list opens the text.
    static constexpr std::string_view kListOpening = R"({"eventList":{)";
    if (!whole.startsWith(QByteArray::fromRawData(kListOpening.data(), qsizetype(kListOpening.size()))))
        throw std::logic_error("a content's text that does not open with its event list");
    const std::vector<std::int64_t> ends = entryEnds(whole, std::int64_t(kListOpening.size()));
    if (ends.size() != content.eventList.size())
        throw std::logic_error("a content's text whose event list does not hold its events");
    // The events a new device must receive at once: up to the last one it reads when it is made.
    std::size_t needed = 0;
    std::size_t position = 0;
    for (const auto& [index, event] : content.eventList) {
        ++position;
        if (isReadAtPairing(event)) needed = position;
    }
    const std::int64_t listEnd = ends.empty() ? std::int64_t(kListOpening.size()) : ends.back();
    const std::int64_t tail = whole.size() - listEnd;
    const auto textBytes = [&](std::size_t kept) {
        return (kept == 0 ? std::int64_t(kListOpening.size()) : ends[kept - 1]) + tail;
    };

    // The most entries whose text fits: the sizes grow with the count.
    const auto fits = [&](std::size_t count) { return _pairingRequestBytesFor(textBytes(count)) <= requestBytes; };
    std::size_t firstTooLarge = 0;
    for (std::size_t count = ends.size() + 1; count > 0;) {
        const std::size_t half = count / 2;
        if (fits(firstTooLarge + half)) {
            firstTooLarge += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    if (firstTooLarge == 0 || firstTooLarge - 1 < needed) {
        const std::int64_t neededBytes = _pairingRequestBytesFor(textBytes(needed));
        wipeBytes(whole);
        throw PairingDataTooLargeException(neededBytes, requestBytes);
    }
    const std::size_t kept = firstTooLarge - 1;
    QByteArray cut;
    cut.reserve(textBytes(kept));
    cut.append(whole.constData(), textBytes(kept) - tail);
    cut.append(whole.constData() + listEnd, tail);
    wipeBytes(whole);
    return cut;
}

QCoro::Task<PhysicalDataTransferDTO> PairingMethods::generateDevicePairingCode(SyncScope* parent) {
    auto self = _vault.shared_from_this();
    // The new device reads the log, never this device's queue: what is still queued here (this
    // device's own addition above all) must be in the log before the code exists, or the new
    // device would take an index already in use.
    co_await _vault.synchro().launchDeviceSynchro(parent);
    const auto token = _vault._requireUnlocked();
    auto environment = _vault._environment();
    auto cryptography = environment->cryptography;
    // The sealing wipes the text. A vault too large for one transfer sends the start of its log,
    // or nothing at all.
    QByteArray content = _pairingContentText(*_vault._rawContent);
    const QString password = *_vault._auth->_masterPassword;
    QString payload = co_await cryptography->encryptUtf8WithPassword(std::move(content), password, false);
    _vault._ensureUnlockedSince(token);
    co_return co_await _generatePhysicalDataTransferDTO(std::move(payload), PhysicalDataTransferType::devicePairing);
}

QCoro::Task<PhysicalDataTransferDTO> PairingMethods::_generatePhysicalDataTransferDTO(QString payload,
                                                                                      PhysicalDataTransferType kind) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    auto environment = _vault._environment();
    auto cryptography = environment->cryptography;
    auto api = environment->api;
    QString firstHalf = KelvaroPasswordGenerator::generateSecureRandomString(kTransferHalfLength);
    QString secondHalf = KelvaroPasswordGenerator::generateSecureRandomString(kTransferHalfLength);
    QString password = firstHalf + secondHalf;
    const QString encrypted = co_await cryptography->encryptWithPassword(payload, password, false);
    wipeText(password);
    wipeText(payload);
    // What was measured before the encryption is checked on what it made, before it leaves.
    const std::int64_t requestBytes = encrypted.size() + kTransferRequestEnvelopeBytes;
    if (kind == PhysicalDataTransferType::devicePairing && requestBytes > kPairingRequestBytes)
        throw PairingDataTooLargeException(requestBytes, kPairingRequestBytes);
    _vault._ensureUnlockedSince(token);
    const PersoVaultMetadata metadata = _vault._rawContent->metadata;
    const PhysicalDataTransferServerMetadata sent = co_await api->sendPhysicalTransferEncryptedData(
        encrypted, firstHalf, kind, metadata.currentDeviceIndex, metadata.syncAuthCode, metadata.syncID);
    // The code is split on "-" on the other device: an id holding one could never be typed back.
    if (sent.syncId.isEmpty() || sent.syncId.contains(QLatin1Char('-'))) throw PhysicalTransferCodeFormatError();
    co_return PhysicalDataTransferDTO::fromParts(sent.syncId, firstHalf, secondHalf, sent.expirationDate);
}

QCoro::Task<DevicePairingDataToTransfer> PairingMethods::decryptPairingDataWithPassword(
    QString payload, QString password, std::shared_ptr<ErrorReporter> reporter) {
    DecryptionResult decrypted =
        co_await KelvaroCryptographyV2::decryptWithPassword(std::move(payload), password, reporter);
    if (!decrypted.authenticationSuccess || !decrypted.value) throw DecryptionException();
    std::string text = decrypted.value->toStdString();
    wipeText(*decrypted.value);
    std::exception_ptr failure;
    std::optional<DevicePairingDataToTransfer> data;
    try {
        const ReportedDecodeFailures reported(*reporter);
        data.emplace(DevicePairingDataToTransfer::fromJsonString(text));
    } catch (...) {
        failure = std::current_exception();
    }
    std::fill(text.begin(), text.end(), '\0');
    if (failure) std::rethrow_exception(failure);
    co_return std::move(*data);
}

QCoro::Task<DevicePairingDataToTransfer> PairingMethods::decryptPairingDataWithDefaultPassword(
    QString payload, std::shared_ptr<ErrorReporter> reporter) {
    co_return co_await decryptPairingDataWithPassword(std::move(payload), noPasswordValue(), std::move(reporter));
}

QCoro::Task<void> PairingMethods::claimDeviceIndex(SyncScope* parent) {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    auto lock = environment->syncLock;
    co_await lock->synchronized(
        parent,
        [](SyncScope&, std::shared_ptr<PersoVaultOrchestrator> vault) -> QCoro::Task<void> {
            co_await vault->pairing()._claimDeviceIndexSteps();
        },
        self);
}

QCoro::Task<void> PairingMethods::_leaveDeviceIndexHeldByAnother(const std::vector<std::int64_t>& receivedAt) {
    auto self = _vault.shared_from_this();
    if (!_shouldCheckDeviceIndex(receivedAt) || !_deviceIndexHeldByAnother()) co_return;
    // Looked at again by the next synchronisation, should this one stop before the move is made.
    _deviceIndexChecked = false;
    _moveToNewDeviceIndex(co_await _additionUnderNextIndex());
    // The other devices read this device's master password under its own index. Queued before
    // the claim, it is saved with the move should the claim fail, and follows any further move.
    if (_vault.password().hasPassword()) {
        auto& content = _vault.mutableRawContent();
        content.eventQueue.push_back(
            MasterPasswordUpdate{content.metadata.currentDeviceIndex, *_vault._auth->_masterPassword, _vault._now()});
    }
    auto claiming = _claimDeviceIndexSteps();
    co_await std::move(claiming);
    _deviceIndexChecked = true;
}

bool PairingMethods::_shouldCheckDeviceIndex(const std::vector<std::int64_t>& receivedAt) {
    // Once in the life of the program (the file may hold another device's addition already), then
    // whenever an addition of this device's index comes.
    if (!std::exchange(_deviceIndexChecked, true)) return true;
    const auto& content = _vault.mutableRawContent();
    return std::any_of(receivedAt.begin(), receivedAt.end(), [&](std::int64_t index) {
        return isAdditionOf(content.eventList.at(index), content.metadata.currentDeviceIndex);
    });
}

bool PairingMethods::_deviceIndexHeldByAnother() const {
    const RawPersoVaultContent& content = *_vault._rawContent;
    const std::int64_t mine = content.metadata.currentDeviceIndex;
    std::vector<const DeviceAdditionEvent*> additions;
    const auto collect = [&](const KelvaroEvent& event) {
        if (const auto* added = std::get_if<DeviceAdditionEvent>(&event.variant())) additions.push_back(added);
    };
    for (const auto& [index, event] : content.eventList) collect(event);
    for (const KelvaroEvent& event : content.eventQueue) collect(event);
    std::vector<const DeviceAdditionEvent*> holders;
    for (std::size_t i = 0; i < additions.size(); ++i) {
        const DeviceAdditionEvent& added = *additions[i];
        if (added.deviceIndex != mine) continue;
        const bool movedOn = leftByADeviceThatMovedOn(additions, i);
        const bool counted =
            std::any_of(holders.begin(), holders.end(), [&](auto* holder) { return *holder == added; });
        if (!movedOn && !counted) holders.push_back(&added);
    }
    return holders.size() >= 2;
}

QCoro::Task<DeviceAdditionEvent> PairingMethods::_additionUnderNextIndex() {
    auto self = _vault.shared_from_this();
    auto& content = _vault.mutableRawContent();
    const std::int64_t mine = content.metadata.currentDeviceIndex;
    const std::int64_t next = KelvaroEventListX::nextDeviceIndex(_vault._allVaultEvents());
    // Still queued, it is this device's and need not go out at all.
    const auto queued = std::find_if(content.eventQueue.begin(), content.eventQueue.end(),
                                     [&](const KelvaroEvent& e) { return isAdditionOf(e, mine); });
    if (queued != content.eventQueue.end()) {
        DeviceAdditionEvent addition = std::get<DeviceAdditionEvent>(queued->variant());
        content.eventQueue.erase(queued);
        addition.deviceIndex = next;
        co_return addition;
    }
    // Sent, it is the earliest addition of the index still held: this device claimed the index
    // before it sent anything, and a claim is won only by the earliest addition. The others came
    // from devices that took the index without a claim.
    std::vector<const DeviceAdditionEvent*> additions;
    for (const auto& [index, event] : content.eventList)
        if (const auto* added = std::get_if<DeviceAdditionEvent>(&event.variant())) additions.push_back(added);
    for (std::size_t i = 0; i < additions.size(); ++i) {
        const DeviceAdditionEvent& added = *additions[i];
        if (added.deviceIndex != mine || leftByADeviceThatMovedOn(additions, i)) continue;
        DeviceAdditionEvent addition = added;
        addition.deviceIndex = next;
        co_return addition;
    }
    auto environment = _vault._environment();
    auto provider = environment->deviceMetadata;
    const DeviceMetadata metadata = co_await provider->getDeviceMetadataWithCache();
    co_return DeviceAdditionEvent{next, metadata.deviceName, environment->appVersion, _vault._now()};
}

void PairingMethods::_moveToNewDeviceIndex(DeviceAdditionEvent addition) {
    auto& content = _vault.mutableRawContent();
    const std::int64_t former = content.metadata.currentDeviceIndex;
    const QString formerIds = personalElementPrefix(former);
    // The metadata is a value: a new copy replaces it.
    PersoVaultMetadata metadata = content.metadata;
    metadata.currentDeviceIndex = addition.deviceIndex;
    metadata.lastElementIndex = -1;
    content.metadata = metadata;
    raiseElementCounter(content);
    // What this device made under the index it leaves and did not send yet goes out under the new one.
    renumberQueuedCreations(
        content.eventQueue, [&](const QString& id) { return elementNumberOf(id, formerIds).has_value(); },
        [&content] { return nextPersonalElementId(content); });
    // So does the master password it queued under that index.
    for (KelvaroEvent& event : content.eventQueue) {
        const auto* update = std::get_if<MasterPasswordUpdate>(&event.variant());
        if (!update || update->deviceIndex != former) continue;
        MasterPasswordUpdate moved = *update;
        moved.deviceIndex = addition.deviceIndex;
        event = std::move(moved);
    }
    content.eventQueue.insert(content.eventQueue.begin(), std::move(addition));
}

QCoro::Task<void> PairingMethods::_claimDeviceIndexSteps() {
    auto self = _vault.shared_from_this();
    // A new vault claims before its state is first built: its content is what must be there.
    if (!_vault._rawContent) throw VaultLockedException();
    const auto token = _vault._unlockToken();
    auto environment = _vault._environment();
    auto api = environment->api;
    auto cryptography = environment->cryptography;
    const PersoVaultMetadata start = _vault._rawContent->metadata;
    if (!start.syncID || start.syncID->isEmpty()) throw MissingVaultSyncIdException();
    const QString syncId = *start.syncID;
    const SecretBytes key = SecretBytes::fromBase64(start.syncKey);
    // The server index of this device's sent addition, once sent.
    std::optional<std::int64_t> sentAt;

    for (int round = 0; round < kMaxClaimRounds; ++round) {
        // The whole log, read without a device index: asking as a device would act as the
        // device that may already own the index.
        std::vector<ServerEventResponse> all = co_await api->getAllPersoVaultEvents(syncId, start.syncAuthCode);
        _vault._ensureUnlockedSince(token);
        // What the list lacks is taken as a synchronisation takes what it receives.
        std::erase_if(all, [&](const ServerEventResponse& item) {
            return _vault._rawContent->eventList.contains(item.eventIndex);
        });
        auto reading = readReceivedEvents(std::move(all), start.syncKey, environment->reporter);
        std::vector<ReceivedEventRead> read = co_await std::move(reading);
        _vault._ensureUnlockedSince(token);
        _vault.synchro()._storeReceivedEvents(std::move(read), claimTag());
        auto& content = *_vault._rawContent;

        // The earliest addition of an index owns it.
        const std::int64_t mine = content.metadata.currentDeviceIndex;
        const bool taken = std::any_of(content.eventList.begin(), content.eventList.end(), [&](const auto& entry) {
            return (!sentAt || entry.first < *sentAt) && isAdditionOf(entry.second, mine);
        });
        if (sentAt && !taken) co_return;

        if (taken) {
            const auto queued = std::find_if(content.eventQueue.begin(), content.eventQueue.end(),
                                             [&](const KelvaroEvent& e) { return isAdditionOf(e, mine); });
            DeviceAdditionEvent addition;
            if (queued != content.eventQueue.end()) {
                addition = std::get<DeviceAdditionEvent>(queued->variant());
                content.eventQueue.erase(queued);
            } else {
                addition = std::get<DeviceAdditionEvent>(content.eventList.at(*sentAt).variant());
            }
            // The same name, version and date under the new index: the addition left behind then
            // reads, on every device, as one of a device that moved on.
            addition.deviceIndex = KelvaroEventListX::nextDeviceIndex(_vault._allVaultEvents());
            _moveToNewDeviceIndex(addition);
            sentAt.reset();
        }

        // Only the addition goes out: nothing made under an index that may still be lost.
        const std::int64_t index = content.metadata.currentDeviceIndex;
        const auto queued = std::find_if(content.eventQueue.begin(), content.eventQueue.end(),
                                         [&](const KelvaroEvent& e) { return isAdditionOf(e, index); });
        if (queued == content.eventQueue.end())
            throw std::logic_error("a device index is claimed without its addition in the queue");
        const KelvaroEvent addition = *queued;
        std::vector<EncryptedEventQueueItem> items{{0, encryptEvent(*cryptography, addition, key)}};
        auto upload = api->updatePersoVaultEvents(syncId, start.syncAuthCode, index, std::move(items), {});
        const std::map<std::int64_t, std::int64_t> inserted = co_await std::move(upload);
        _vault._ensureUnlockedSince(token);
        const auto given = inserted.find(0);
        if (given == inserted.end()) throw IncompleteServerUpdateException();
        auto& after = *_vault._rawContent;
        after.eventList.insert_or_assign(given->second, addition);
        const auto stillQueued = std::find(after.eventQueue.begin(), after.eventQueue.end(), addition);
        if (stillQueued != after.eventQueue.end()) after.eventQueue.erase(stillQueued);
        sentAt = given->second;
    }
    throw DeviceIndexClaimError();
}

}  // namespace kelvaro
