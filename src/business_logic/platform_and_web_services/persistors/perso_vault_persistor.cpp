#include "business_logic/platform_and_web_services/persistors/perso_vault_persistor.h"

#include "business_logic/platform_and_web_services/files/file_io.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/persistors/large_text_file.h"

namespace kelvaro {

PersoVaultPersistor::PersoVaultPersistor(std::shared_ptr<KelvaroFiles> files) : _files(std::move(files)) {}

QString PersoVaultPersistor::fileName(std::int64_t vaultIndex) {
    return vaultFileStem(vaultIndex) + QStringLiteral(".DATA.txt");
}

QCoro::Task<void> PersoVaultPersistor::write(std::int64_t vaultIndex, QString text) {
    auto guard = co_await _lock.lock();
    co_await writeTextOnWorker(_files->getFile(fileName(vaultIndex)), std::move(text));
}

QCoro::Task<std::optional<QString>> PersoVaultPersistor::read(std::int64_t vaultIndex) {
    auto guard = co_await _lock.lock();
    std::optional<FileProblem> problem;
    try {
        co_return co_await readTextOnWorker(_files->getFile(fileName(vaultIndex)));
    } catch (const FileAccessError& e) {
        problem = e.problem();
    }
    // Something stands where the vault's file should be: the user is told what, and it stays as it is.
    throw UnreadableVaultFileException(*problem);
}

}  // namespace kelvaro
