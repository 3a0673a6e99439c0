/*
 * Holds the vault list with the orchestrators of its vaults, and publishes the list as
 * descriptions, personal vaults before pro ones. Start-up reads the stored list, relists vaults
 * found without an entry, creates the orchestrators, publishes, and writes a repaired list back.
 * Later list changes take one lock, edit a copy, write it, and only then replace the list in
 * memory and publish, so a failed write leaves the old list in force. Start-up comes first:
 * reaching the store or the files before it throws.
 */
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"

#include "business_logic/business_state/vault_list/vault_list_store.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "foundation/error_reporting.h"

#include <QFileInfo>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace kelvaro {

namespace {
// The map is a sequence of pairs in insertion order, searched linearly; a missing index gives
// null.
template <typename Map>
auto findIn(const Map& map, std::int64_t index) -> typename Map::value_type::second_type {
    auto it = std::find_if(map.begin(), map.end(), [index](const auto& entry) { return entry.first == index; });
    return it == map.end() ? nullptr : it->second;
}

// Replaces in place or appends, so an index occurs at most once.
template <typename Map, typename Orchestrator>
void putIn(Map& map, std::int64_t index, Orchestrator orchestrator) {
    auto it = std::find_if(map.begin(), map.end(), [index](const auto& entry) { return entry.first == index; });
    if (it != map.end()) {
        it->second = std::move(orchestrator);  // a map keeps the key's first position
    } else {
        map.emplace_back(index, std::move(orchestrator));
    }
}
}  // namespace

VaultListOrchestrator::VaultListOrchestrator(std::shared_ptr<CascadeStateNotifier> registry,
                                             std::shared_ptr<ErrorReporter> reporter)
    : CascadeValueNotifier<std::vector<VaultPublicDescription>>({}, std::move(registry)),
      _reporter(std::move(reporter)) {
    if (!_reporter) throw std::invalid_argument("VaultListOrchestrator: no reporter");
}

QCoro::Task<void> VaultListOrchestrator::startUp(Dependencies dependencies) {
    _dependencies = std::move(dependencies);
    auto store = _dependencies->store;
    auto factory = _dependencies->factory;
    VaultListAtStartUp read = co_await store->readAtStartUp();
    _rawVaultList = std::move(read.list);
    // Needs the list assigned just above: it looks up indexes and names there and appends to it.
    // The orchestrators are created afterwards, so relisted vaults get theirs in the same loops.
    const int relisted = _relistVaultsWithoutEntry(read);
    // A repair made by the store counts too, so the log line may report 0 vaults listed again.
    _repairedAtStartUp = read.repaired || relisted > 0;
    if (_repairedAtStartUp)
        _reporter->addLog(QStringLiteral("Vault list repaired: %1 vaults listed again").arg(relisted));
    // Every published entry has its orchestrator by the time anyone hears of it.
    for (const auto& description : _rawVaultList.persoVaultList)
        _putPerso(description.index, factory->createPersoVaultOrchestrator(description));
    for (const auto& description : _rawVaultList.proVaultList)
        putIn(_proVaultOrchestrators, description.index, factory->createProVaultOrchestrator(description));
    recomputeState();
    if (_repairedAtStartUp) {
        // Written at once, so that the next start finds the list whole and says nothing more.
        auto mutex = _changeLock;
        // The guard ends with this block, so the silent refreshes below start after the lock is
        // released.
        auto guard = co_await mutex->lock();
        bool written = true;
        // A failed write does not stop the start-up. The next change starts from the list in
        // memory, so its write carries the repaired entries along.
        try {
            co_await _persist(_rawVaultList);
        } catch (...) {
            written = false;
        }
        if (!written)
            _reporter->addLog(QStringLiteral("The repaired vault list could not be written: it is kept in memory"));
    }
    // A copy, because registering an orchestrator while a refresh starts would change the sequence
    // being walked.
    const auto pros = _proVaultOrchestrators;
    for (const auto& [index, orchestrator] : pros) factory->startSilentProVaultRefresh(orchestrator);
}

namespace {

// The rest is a view into the name that was parsed, valid only while that string lives.
struct VaultFileName {
    std::int64_t index;
    QStringView rest;
};

// "v6-vault<index>.<rest>": an index without leading zeros of at most 18 digits, and a rest of
// one line at least one character long.
std::optional<VaultFileName> vaultFileOf(QStringView name) {
    // For example, v6-vault12.DATA.txt gives index 12 and rest DATA.txt, while
    // v6-vault012.DATA.txt is refused for its leading zero and v6-vault.DATA.txt for having no
    // digits.
    static const QString head = KelvaroFiles::kFilePrefix + QStringLiteral("vault");
    if (!name.startsWith(head)) return std::nullopt;
    qsizetype at = head.size();
    const qsizetype digitsStart = at;
    while (at < name.size() && name[at].unicode() >= '0' && name[at].unicode() <= '9') ++at;
    const qsizetype digits = at - digitsStart;
    // 18 digits fit in 64 bits with room to spare, so neither the conversion nor a later index + 1
    // can overflow. A lone 0 is accepted.
    if (digits == 0 || digits > 18 || (digits > 1 && name[digitsStart] == QLatin1Char('0'))) return std::nullopt;
    if (at >= name.size() || name[at] != QLatin1Char('.')) return std::nullopt;
    QStringView rest = name.sliced(at + 1);
    // One final line feed is tolerated and left out of the rest; a line feed anywhere else refuses
    // the name.
    if (rest.endsWith(QLatin1Char('\n'))) rest.chop(1);
    if (rest.isEmpty() || rest.contains(QLatin1Char('\n'))) return std::nullopt;
    bool ok = false;
    const std::int64_t index = name.sliced(digitsStart, digits).toLongLong(&ok);
    if (!ok) return std::nullopt;
    return VaultFileName{index, rest};
}

}  // namespace

// Appends the vaults that have files but no entry, and returns how many. A DATA.txt marks a
// personal vault, which is listed even when no damaged entry tells its name. A pro vault is listed
// only from a damaged entry, and only if its index has some file but no DATA.txt.
int VaultListOrchestrator::_relistVaultsWithoutEntry(const VaultListAtStartUp& read) {
    const auto files = _dependencies->files;
    if (!files) return 0;
    std::set<std::int64_t> withDataFile;
    std::set<std::int64_t> withFiles;
    // Whatever stands there counts: a vault file that became a folder or a link is still the
    // vault's, and its unlock says what is wrong with it.
    for (const QFileInfo& entry : files->listDirectoryContent()) {
        const QString name = entry.fileName();
        const auto file = vaultFileOf(name);
        if (!file) continue;
        withFiles.insert(file->index);
        if (file->rest == QLatin1String("DATA.txt")) withDataFile.insert(file->index);
    }
    int listed = 0;
    // Keeps the counter above each relisted index: with the counter at 3, finding vault 7 moves it
    // to 8.
    const auto relisted = [&](std::int64_t index) {
        ++listed;
        _rawVaultList.nextVaultIndex = std::max(_rawVaultList.nextVaultIndex, index + 1);
    };
    // The set is ordered, so relisted personal vaults are appended by ascending index, whatever
    // order the directory gave.
    for (const std::int64_t index : withDataFile) {
        if (_isIndexInList(index)) continue;
        const auto& damaged = read.persoEntriesOfDamagedText;
        const auto entry =
            std::find_if(damaged.begin(), damaged.end(), [index](const auto& d) { return d.index == index; });
        const QString wanted = entry != damaged.end() ? entry->name : QStringLiteral("Vault %1").arg(index);
        QString name = wanted;
        // With "Home" and "Home (2)" taken, n = 2 fails and the vault becomes "Home (3)". Names
        // given earlier in this loop count as taken, since they are already in the list.
        for (int n = 2; isVaultNameTaken(name); ++n) name = QStringLiteral("%1 (%2)").arg(wanted).arg(n);
        _rawVaultList.persoVaultList.push_back(PersoVaultPublicDescription{index, name});
        relisted(index);
    }
    // The lookup also sees entries appended by this loop, so a damaged text that repeats an index
    // lists it once.
    for (const auto& entry : read.proEntriesOfDamagedText) {
        if (_isIndexInList(entry.index) || !withFiles.contains(entry.index) || withDataFile.contains(entry.index))
            continue;
        _rawVaultList.proVaultList.push_back(entry);
        relisted(entry.index);
    }
    return listed;
}

// Rebuilds the published value from the raw list. It has to follow each change of the entries, or
// listeners keep the old descriptions; the index counter is not published and may move without it.
void VaultListOrchestrator::recomputeState() {
    std::vector<VaultPublicDescription> descriptions;
    descriptions.reserve(_rawVaultList.persoVaultList.size() + _rawVaultList.proVaultList.size());
    for (const auto& d : _rawVaultList.persoVaultList) descriptions.emplace_back(d);
    for (const auto& d : _rawVaultList.proVaultList) descriptions.emplace_back(d);
    setValue(std::move(descriptions));
}

// The index is checked with the lock held. Of two additions waiting with the same index, the
// second finds the entry of the first and throws before anything is written.
QCoro::Task<void> VaultListOrchestrator::addPersoVault(std::shared_ptr<PersoVaultOrchestratorInterface> orchestrator) {
    auto mutex = _changeLock;
    auto guard = co_await mutex->lock();
    const PersoVaultPublicDescription description = orchestrator->publicDescription();
    // Two entries under one index would share one vault's files and settings.
    if (_isIndexInList(description.index)) throw std::invalid_argument("the vault index is already in the vault list");
    PersistableVaultList next = _rawVaultList;
    // Never lower: an index below the counter may belong to files of a removed vault.
    next.nextVaultIndex = std::max(next.nextVaultIndex, description.index + 1);
    next.persoVaultList.push_back(description);
    // Named, not a temporary inside co_await: GCC 12 may destroy such captures twice.
    std::function<void()> register_ = [this, index = description.index, orchestrator] {
        _putPerso(index, orchestrator);
    };
    co_await _commit(std::move(next), std::move(register_));
}

// The change runs once the lock is held, so it starts from the result of the changes before it. If
// it throws, nothing is written or replaced. It handles entries only: an added vault's
// orchestrator has to be registered separately.
QCoro::Task<void> VaultListOrchestrator::changeRawVaultList(ListChange change) {
    auto mutex = _changeLock;
    auto guard = co_await mutex->lock();
    PersistableVaultList next = change(_rawVaultList);
    co_await _commit(std::move(next), nullptr);
}

QCoro::Task<void> VaultListOrchestrator::renamePersoVault(std::int64_t index, QString name) {
    // Captures copies, because the change may run only after a wait for the lock. An unknown index
    // changes no entry, yet the list is still written.
    ListChange rename = [index, name](const PersistableVaultList& list) {
        PersistableVaultList next = list;
        for (auto& d : next.persoVaultList) {
            if (d.index == index) d.name = name;
        }
        return next;
    };
    co_await changeRawVaultList(std::move(rename));
}

// The counter stays as it is, so the index is not handed out again: with 5 as the next index,
// removing vault 4 leaves 5.
QCoro::Task<void> VaultListOrchestrator::removeVault(std::int64_t index) {
    auto mutex = _changeLock;
    auto guard = co_await mutex->lock();
    PersistableVaultList next = _rawVaultList;
    std::erase_if(next.persoVaultList, [index](const auto& d) { return d.index == index; });
    std::erase_if(next.proVaultList, [index](const auto& d) { return d.index == index; });
    // Runs only after the write, so a removal that could not be stored keeps its orchestrator.
    std::function<void()> forget = [this, index] {
        std::erase_if(_persoVaultOrchestrators, [index](const auto& e) { return e.first == index; });
        std::erase_if(_proVaultOrchestrators, [index](const auto& e) { return e.first == index; });
    };
    co_await _commit(std::move(next), std::move(forget));
}

// The caller must hold the change lock: the whole list is replaced by one prepared before the
// write, and a change made meanwhile would be lost. The callback runs before publishing, so
// listeners find the orchestrators already matching the new list.
QCoro::Task<void> VaultListOrchestrator::_commit(PersistableVaultList next, std::function<void()> onWritten) {
    co_await _persist(next);
    _rawVaultList = std::move(next);
    if (onWritten) onWritten();
    recomputeState();
}

// Finds a free index but does not reserve it: until a vault is listed or has files under it,
// another call returns the same one. With the counter at 5, vault 5 listed and files left for 6,
// it returns 7. The advanced counter reaches the store with the next committed change.
QCoro::Task<std::int64_t> VaultListOrchestrator::getNextVaultIndex() {
    auto mutex = _changeLock;
    auto guard = co_await mutex->lock();
    auto files = _started().files;
    // A reused index would mix two vaults' settings and files.
    while (_isIndexInList(_rawVaultList.nextVaultIndex) ||
           files->hasEntryStartingWith(vaultFileStem(_rawVaultList.nextVaultIndex))) {
        ++_rawVaultList.nextVaultIndex;
    }
    co_return _rawVaultList.nextVaultIndex;
}

// Compares personal vaults only, by exact, case-sensitive name.
bool VaultListOrchestrator::isVaultNameTaken(const QString& name) const {
    const auto& list = _rawVaultList.persoVaultList;
    return std::any_of(list.begin(), list.end(), [&name](const auto& d) { return d.name == name; });
}

// Personal vaults lock by a plain call, then pro vaults are awaited one at a time; vaults that are
// not unlocked are skipped.
QCoro::Task<void> VaultListOrchestrator::lockAll(SyncScope* parent) {
    _reporter->addLog(QStringLiteral("lockAll"));
    // Copies: a lock may reach back into the vault list.
    const auto persos = _persoVaultOrchestrators;
    for (const auto& [index, orchestrator] : persos) {
        if (orchestrator->isUnlocked()) orchestrator->lock(parent);
    }
    // Copied only now, so it includes what the personal locks may have changed.
    const auto pros = _proVaultOrchestrators;
    for (const auto& [index, orchestrator] : pros) {
        if (orchestrator->isUnlocked()) co_await orchestrator->lock(parent);
    }
}

// Neither writes nor publishes; the vault's entry goes through the list change instead.
void VaultListOrchestrator::registerProVaultOrchestrator(std::int64_t index,
                                                         std::shared_ptr<ProVaultOrchestratorInterface> orchestrator) {
    putIn(_proVaultOrchestrators, index, std::move(orchestrator));
}

std::shared_ptr<PersoVaultOrchestratorInterface> VaultListOrchestrator::personalVault(std::int64_t index) const {
    return findIn(_persoVaultOrchestrators, index);
}

std::shared_ptr<ProVaultOrchestratorInterface> VaultListOrchestrator::proVault(std::int64_t index) const {
    return findIn(_proVaultOrchestrators, index);
}

// Searches the published descriptions, so it finds nothing until start-up has published.
std::optional<VaultPublicDescription> VaultListOrchestrator::vaultDTOWithId(std::int64_t vaultId) const {
    for (const auto& d : value()) {
        if (vaultIndexOf(d) == vaultId) return d;
    }
    return std::nullopt;
}

// Takes the list by value, so the write keeps its own copy while it is suspended.
QCoro::Task<void> VaultListOrchestrator::_persist(PersistableVaultList list) {
    auto store = _started().store;
    co_await store->persist(std::move(list));
}

const VaultListOrchestrator::Dependencies& VaultListOrchestrator::_started() const {
    if (!_dependencies) throw std::logic_error("the vault list is used before its start-up");
    return *_dependencies;
}

void VaultListOrchestrator::_putPerso(std::int64_t index,
                                      std::shared_ptr<PersoVaultOrchestratorInterface> orchestrator) {
    putIn(_persoVaultOrchestrators, index, std::move(orchestrator));
}

// Personal and pro vaults share one range of indexes, because their files are named from the index
// alone.
bool VaultListOrchestrator::_isIndexInList(std::int64_t index) const {
    const auto& l = _rawVaultList;
    return std::any_of(l.persoVaultList.begin(), l.persoVaultList.end(),
                       [index](const auto& d) { return d.index == index; }) ||
           std::any_of(l.proVaultList.begin(), l.proVaultList.end(),
                       [index](const auto& d) { return d.index == index; });
}

}  // namespace kelvaro
