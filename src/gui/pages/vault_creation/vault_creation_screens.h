/*
 * Declares the pages, each pairing a view model with the widgets drawn from it by a private
 * _render. The accessors lend out widgets and view models that the page goes on owning through
 * Qt's parent link, so callers must neither delete them nor keep them longer than the page.
 */
#pragma once
// The pages of a new vault: its kind, the way to a personal vault, and the new empty
// personal vault.

#include "gui/pages/vault_creation/create_vault_scaffold.h"
#include "gui/pages/vault_creation/vault_creation_view_models.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace kelvaro {
class PrivacyPolicyTile;
}

namespace kelvaro {

// Both cards exist from construction on; the view model decides whether the pro card is visible.
class CreateVaultScreen final : public CreateVaultScaffold {
    Q_OBJECT
public:
    explicit CreateVaultScreen(CreateVaultViewModel::Dependencies dependencies, QWidget* parent = nullptr);
    CreateVaultViewModel& viewModel() { return *_viewModel; }
    VaultSetupRadio* radio(CreateVaultChoice choice) const;

private:
    void _render();
    CreateVaultViewModel* _viewModel;
    VaultSetupRadio* _personal;
    VaultSetupRadio* _pro;
};

class CreatePersoVaultScreen final : public CreateVaultScaffold {
    Q_OBJECT
public:
    explicit CreatePersoVaultScreen(CreatePersoVaultViewModel::Dependencies dependencies, QWidget* parent = nullptr);
    CreatePersoVaultViewModel& viewModel() { return *_viewModel; }
    VaultSetupRadio* radio(PersoVaultCreationChoice choice) const;

private:
    void _render();
    CreatePersoVaultViewModel* _viewModel;
    // Indexed by the value of PersoVaultCreationChoice, so the order of the cards is part of the
    // contract.
    std::vector<VaultSetupRadio*> _radios;
    // Visible while at least one of the sync and recover choices is offered.
    QLabel* _existingHeading;
};

class CreateVirginVaultScreen final : public CreateVaultScaffold {
    Q_OBJECT
public:
    explicit CreateVirginVaultScreen(CreateVirginVaultViewModel::Dependencies dependencies, QWidget* parent = nullptr);
    CreateVirginVaultViewModel& viewModel() { return *_viewModel; }
    QLineEdit* nameField() const { return _name; }
    QCheckBox* termsCheckBox() const { return _terms; }
    QLabel* termsText() const { return _termsText; }
    PrivacyPolicyTile* privacyPolicy() const { return _privacy; }
    QLabel* nameErrorLabel() const { return _nameError; }

protected:
    // Makes the terms text react to mouse and keyboard like a button.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _render();
    CreateVirginVaultViewModel* _viewModel;
    QLineEdit* _name;
    // Filled from the view model's name error on each _render.
    QLabel* _nameError;
    QCheckBox* _terms;
    QLabel* _termsText;
    PrivacyPolicyTile* _privacy;
};

}  // namespace kelvaro
