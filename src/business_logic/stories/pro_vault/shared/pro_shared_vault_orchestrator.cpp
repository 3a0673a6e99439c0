#include "business_logic/stories/pro_vault/shared/pro_shared_vault_orchestrator.h"

#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/external_models/events/kelvaro_event.h"
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/helpers/safe_uri.h"
#include "business_logic/services/password/password_strength.h"
#include "business_logic/stories/access_policy.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"
#include "foundation/report_to.h"
#include "foundation/sync_lock.h"
#include "kelvaro_core_platform_interface/cryptography_types.h"

#include <boost/json.hpp>

#include <algorithm>

#include <stdexcept>

namespace kelvaro {

namespace {

QString encryptedContent(const KelvaroCryptographyV2& cryptography, const RawProSharedVaultContent& content,
                         const SecretBytes& key) {
    QByteArray text = content.toJsonText();
    QString encrypted = cryptography.encryptUtf8WithSecretKey(text, key);
    wipe(text);
    return encrypted;
}

// The event's own table followed by the merge's (keyed by ids in the held content's numbering).
IdRemapTable composed(const IdRemapTable& own, const IdRemapTable& merge) {
    IdRemapTable result;
    for (auto it = own.cbegin(); it != own.cend(); ++it) result.insert(it.key(), merge.value(it.value(), it.value()));
    for (auto it = merge.cbegin(); it != merge.cend(); ++it)
        if (!own.contains(it.key())) result.insert(it.key(), it.value());
    return result;
}

// A queued creation takes the next number of `content`; the events after it follow through `merge`.
void renumberCreation(const KelvaroEvent& event, const IdRemapTable& own, RawProSharedVaultContent& content,
                      IdRemapTable& merge) {
    const auto creation = asCreationEvent(event);
    if (!creation) return;
    const QString inVault = ElementIDX::elementIDInSharedVault(creation->elId);
    merge.insert(own.value(inVault, inVault), content.nextElementID());
}

template <class List>
bool listHolds(const List& list, const QString& id) {
    return std::any_of(list.begin(), list.end(), [&id](const auto& element) { return element.id == id; });
}

bool holdsElement(const RawProSharedVaultContent& content, const QString& id) {
    return listHolds(content.folderList, id) || listHolds(content.internetAccountList, id) ||
           listHolds(content.connectorAccountList, id) || listHolds(content.secureCodeList, id);
}

}  // namespace

ProSharedVaultOrchestrator::ProSharedVaultOrchestrator(AccessLevel accessLevel, QString encryptedKey,
                                                       QString lastUpdatedAt, QString name,
                                                       RawProSharedVaultContent content, std::int64_t id,
                                                       SecretBytes secretKey, Context context)
    : _id(id),
      _name(std::move(name)),
      _accessLevel(accessLevel),
      _lastUpdatedAt(std::move(lastUpdatedAt)),
      _secretKey(std::move(secretKey)),
      _content(std::move(content)),
      _encryptedKey(std::move(encryptedKey)),
      _context(std::move(context)) {}

std::shared_ptr<ProSharedVaultOrchestrator> ProSharedVaultOrchestrator::fromRemoteData(
    const ProSharedVaultRemoteData& remote, const Base64KeyPair& sharingKeyPair, Context context) {
    std::optional<SecretBytes> key;
    try {
        key.emplace(unsealProSharedVaultKey(remote, sharingKeyPair));
    } catch (const SharedVaultSecretKeyDecryptionError&) {
        reportTo(*context.reporter, QStringLiteral("ProSharedVaultOrchestrator.fromRemoteData secret key decryption"),
                 std::current_exception());
        throw;
    }
    RawProSharedVaultContent content = openProSharedVaultContent(remote.encryptedData, *key, remote.id, remote.name);
    return std::make_shared<ProSharedVaultOrchestrator>(remote.accessLevel, remote.encryptedKey, remote.lastUpdatedAt,
                                                        remote.name, std::move(content), remote.id, std::move(*key),
                                                        std::move(context));
}

ProSharedVaultRemoteData ProSharedVaultOrchestrator::getCachableSharedVaultData() const {
    return ProSharedVaultRemoteData{_id,           _name,
                                    _accessLevel,  encryptedContent(*_context.cryptography, _content, _secretKey),
                                    _encryptedKey, _lastUpdatedAt};
}

std::int64_t ProSharedVaultOrchestrator::nextElementID() {
    return _content.nextElementID().toLongLong();
}

QCoro::Task<void> ProSharedVaultOrchestrator::launchSynchro(SyncScope* parent) {
    auto owner = _context.owner.lock();
    if (!owner) co_return;
    co_await owner->synchro()._launchProSharedVaultSynchro(_id, parent);
}

IdRemapTable ProSharedVaultOrchestrator::_remapAt(std::size_t index) const {
    return index < _remaps.size() ? _remaps[index] : IdRemapTable{};
}

// The steps of one synchronisation, with access to the orchestrator's fields.
struct ProSharedVaultOrchestrator::Steps {
    using Self = std::shared_ptr<ProSharedVaultOrchestrator>;

    static QCoro::Task<QString> upload(Self self, const std::shared_ptr<KelvaroProApi>& api,
                                       const RawProSharedVaultContent& copy, QString stamp,
                                       const PasswordCount& passwordOccurenceMap) {
        const QString encrypted = encryptedContent(*self->_context.cryptography, copy, self->_secretKey);
        auto details = copy.getContentDetailsForServerView(urlWithouSensitiveData);
        auto stats = copy.getStats(knownOccurrences(copy.internetAccountList, passwordOccurenceMap),
                                   accountStrengthLevels(api->reporter()));
        auto client = api;
        co_return co_await client->updateSharedVaultData(std::move(details), std::move(stamp), encrypted, self->_id,
                                                         std::move(stats));
    }

    // Folds the events queued since the last fold. A creation whose id the content already
    // holds was numbered on another copy (a queue carried over to a rebuilt shared vault): it
    // takes the next number, and the events after it follow. The counter never stays below a
    // folded creation.
    static void foldNewEvents(ProSharedVaultOrchestrator& self) {
        auto& queue = self._pendingEvents;
        auto& remaps = self._remaps;
        remaps.resize(queue.size());
        IdRemapTable moved;
        for (std::size_t i = std::min(self._folded, queue.size()); i < queue.size(); ++i) {
            remaps[i] = composed(remaps[i], moved);
            if (const auto creation = asCreationEvent(queue[i])) {
                const QString inVault = ElementIDX::elementIDInSharedVault(creation->elId);
                const QString id = remaps[i].value(inVault, inVault);
                if (holdsElement(self._content, id)) {
                    moved.insert(id, self._content.nextElementID());
                    remaps[i] = composed(remaps[i], moved);
                } else if (bool numeric = false; id.toLongLong(&numeric) > self._content.lastElementID && numeric) {
                    self._content.lastElementID = id.toLongLong();
                }
            }
            self._content.applyEvent(queue[i], remaps[i]);
        }
        self._folded = queue.size();
    }

    // The queue's first `count` events leave it; those behind them follow `merge` onto the
    // held content.
    static void dropUploaded(ProSharedVaultOrchestrator& self, std::size_t count, IdRemapTable merge, bool renumber) {
        auto& queue = self._pendingEvents;
        count = std::min(count, queue.size());
        queue.erase(queue.begin(), queue.begin() + std::ptrdiff_t(count));
        auto& remaps = self._remaps;
        remaps.erase(remaps.begin(), remaps.begin() + std::ptrdiff_t(std::min(count, remaps.size())));
        // What stays was queued after the fold (and, after a merge, not onto the held copy).
        self._folded = 0;
        if (!renumber) return;
        remaps.resize(queue.size());
        for (std::size_t i = 0; i < queue.size(); ++i) {
            renumberCreation(queue[i], remaps[i], self._content, merge);
            remaps[i] = composed(remaps[i], merge);
        }
    }

    static RawProSharedVaultContent open(const ProSharedVaultOrchestrator& self,
                                         const ProSharedVaultRemoteData& answer) {
        return openProSharedVaultContent(answer.encryptedData, self._secretKey, answer.id, answer.name);
    }

    static QCoro::Task<void> body(SyncScope&, Self self, std::shared_ptr<KelvaroProApi> api,
                                  PasswordCount passwordOccurenceMap) {
        // Events are shown at once only where the user may make them; the server has the last word.
        if (AccessPolicy::allows(self->_accessLevel, SharedVaultOperation::editElement)) foldNewEvents(*self);

        const ProSharedVaultRemoteData answer = co_await api->getSharedVaultData(self->_id);
        // The server's name and level hold even when the content did not change: a rename or a
        // new level leaves its stamp as it was.
        self->_name = answer.name;
        self->_accessLevel = answer.accessLevel;
        const bool sameStamp = answer.lastUpdatedAt == self->_lastUpdatedAt;
        const bool mayEdit = AccessPolicy::allows(self->_accessLevel, SharedVaultOperation::editElement);
        // Moves and sharing fold the queue from outside the synchronisation, also while it waits
        // on the server: what is uploaded, and leaves the queue, is counted with the content
        // that holds it.
        const std::size_t count = self->_pendingEvents.size();

        if (count > 0 && !mayEdit) {
            // The server would refuse them: the queue goes and the server's copy comes back.
            self->_content = open(*self, answer);
            self->_lastUpdatedAt = answer.lastUpdatedAt;
            dropUploaded(*self, count, {}, false);
            throw SharedVaultAccessDeniedException();
        }

        if (sameStamp) {
            if (count == 0) co_return;
            foldNewEvents(*self);
            const QString stamp = co_await upload(self, api, self->_content, self->_lastUpdatedAt, passwordOccurenceMap);
            // Folded during the upload: in the content, not uploaded, and folded already.
            const std::size_t foldedMeanwhile = self->_folded > count ? self->_folded - count : 0;
            self->_lastUpdatedAt = stamp;
            dropUploaded(*self, count, {}, false);
            self->_folded = foldedMeanwhile;
            co_return;
        }

        RawProSharedVaultContent copy = open(*self, answer);
        if (count == 0) {
            self->_content = std::move(copy);
            self->_lastUpdatedAt = answer.lastUpdatedAt;
            co_return;
        }
        // Replay: every queued creation takes a number above the server's counter.
        IdRemapTable merge;
        for (std::size_t i = 0; i < count; ++i) {
            const IdRemapTable own = self->_remapAt(i);
            renumberCreation(self->_pendingEvents[i], own, copy, merge);
            copy.applyEvent(self->_pendingEvents[i], composed(own, merge));
        }
        const QString stamp = co_await upload(self, api, copy, answer.lastUpdatedAt, passwordOccurenceMap);
        self->_content = std::move(copy);
        self->_lastUpdatedAt = stamp;
        dropUploaded(*self, count, std::move(merge), true);
        // What was queued during the upload is shown on the new content at once.
        if (AccessPolicy::allows(self->_accessLevel, SharedVaultOperation::editElement)) foldNewEvents(*self);
    }
};

std::vector<PendingProEvent> ProSharedVaultOrchestrator::queueToSave() {
    std::vector<PendingProEvent> saved;
    saved.reserve(_pendingEvents.size());
    for (std::size_t i = 0; i < _pendingEvents.size(); ++i) {
        auto entry = PendingProEvent::make(_pendingEvents[i]);
        entry.remap = _remapAt(i);
        saved.push_back(std::move(entry));
    }
    return saved;
}

void ProSharedVaultOrchestrator::restoreSavedQueue(std::vector<PendingProEvent> saved) {
    if (saved.empty()) return;
    if (_folded > 0) throw std::logic_error("a saved queue is restored into a shared vault that folded its own");
    // The content does not hold the saved events: it comes from the server or the offline copy.
    std::vector<KelvaroEvent> queue;
    std::vector<IdRemapTable> remaps;
    queue.reserve(saved.size() + _pendingEvents.size());
    for (auto& entry : saved) {
        queue.push_back(std::move(entry.event));
        remaps.push_back(std::move(entry.remap));
    }
    for (std::size_t i = 0; i < _pendingEvents.size(); ++i) {
        queue.push_back(std::move(_pendingEvents[i]));
        remaps.push_back(_remapAt(i));
    }
    _pendingEvents = std::move(queue);
    _remaps = std::move(remaps);
    Steps::dropUploaded(*this, 0, {}, true);
}

void ProSharedVaultOrchestrator::withdrawCreations(const std::vector<Withdrawal>& creations) {
    for (std::size_t i = _pendingEvents.size(); i-- > 0;) {
        const auto creation = asCreationEvent(_pendingEvents[i]);
        if (!creation) continue;
        const auto withdrawn = std::find_if(creations.begin(), creations.end(),
                                            [&creation](const Withdrawal& w) { return w.first == creation->elId; });
        if (withdrawn == creations.end()) continue;
        // Shown already: its deletion, numbered as the creation was, takes it out of the content.
        if (i < _folded) {
            _content.applyEvent(withdrawn->second, _remapAt(i));
            --_folded;
        }
        _pendingEvents.erase(_pendingEvents.begin() + std::ptrdiff_t(i));
        if (i < _remaps.size()) _remaps.erase(_remaps.begin() + std::ptrdiff_t(i));
    }
}

void ProSharedVaultOrchestrator::foldPendingEvents() {
    if (AccessPolicy::allows(_accessLevel, SharedVaultOperation::editElement)) Steps::foldNewEvents(*this);
}

QCoro::Task<void> ProSharedVaultOrchestrator::synchroniseSharedVault(SyncScope* parent, std::shared_ptr<SyncLock> lock,
                                                                     std::shared_ptr<KelvaroProApi> api,
                                                                     PasswordCount passwordOccurenceMap) {
    auto self = shared_from_this();
    co_await lock->synchronized(parent, &Steps::body, self, std::move(api), std::move(passwordOccurenceMap));
}

}  // namespace kelvaro
