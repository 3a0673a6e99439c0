#pragma once
// One small persistor per setting, each owning one key of the settings store: a per-vault
// key "VAULT_<i>_<name>" or a global one. Reads answer the setting's default when the key
// is absent or when the stored value has another type (which the store reports).

#include <memory>

namespace kelvaro {

class SimpleStorage;

class SettingsPersistor {
public:
    explicit SettingsPersistor(std::shared_ptr<SimpleStorage> storage) : _storage(std::move(storage)) {}

protected:
    std::shared_ptr<SimpleStorage> _storage;
};

}  // namespace kelvaro
