#pragma once
// The list of the program's settings (GlobalSettingsView), the legal links under it, and the
// page that shows them from the vault list (SettingsScreen).

#include "gui/frame/navigator.h"
#include "gui/pages/settings/global_settings_view_model.h"
#include "gui/pages/settings/privacy_policy_link.h"
#include "gui/pages/settings/tos_link.h"

#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace kelvaro {

class SettingsRow;
class SettingsSwitch;

class GlobalSettingsView final : public QWidget {
    Q_OBJECT
public:
    explicit GlobalSettingsView(GlobalSettingsPorts ports, QWidget* parent = nullptr);

    GlobalSettingsViewModel& viewModel() { return *_viewModel; }
    SettingsRow* ratingRow() const { return _rating; }
    SettingsRow* screenCaptureRow() const { return _screenCapture; }
    SettingsSwitch* screenCaptureSwitch() const { return _captureSwitch; }
    SettingsRow* supportRow() const { return _support; }
    SettingsRow* releaseNotesRow() const { return _releaseNotes; }
    SettingsRow* updatesRow() const { return _updates; }

private:
    void _render();

    GlobalSettingsViewModel* _viewModel;
    SettingsRow* _rating;
    SettingsRow* _screenCapture;
    SettingsSwitch* _captureSwitch;
    SettingsRow* _support;
    SettingsRow* _releaseNotes;
    SettingsRow* _updates;
    std::vector<QWidget*> _ratingLine, _captureLine, _updatesLine;
};

// Centred, 12 px apart: the privacy-policy link, the terms-of-service link and the version,
// then 64 px. The links are the view-model's.
struct LegalLinks {
    PrivacyPolicyLink* privacyPolicy;
    TermsOfServiceLink* termsOfService;
};
LegalLinks addLegalLinks(QVBoxLayout* column, GlobalSettingsViewModel& viewModel, const QString& appVersion,
                         QWidget* parent);

class SettingsScreen final : public Page {
    Q_OBJECT
public:
    explicit SettingsScreen(GlobalSettingsPorts ports, QWidget* parent = nullptr);
    GlobalSettingsView* list() const { return _list; }
    const LegalLinks& links() const { return _links; }

private:
    GlobalSettingsView* _list;
    LegalLinks _links;
};

}  // namespace kelvaro
