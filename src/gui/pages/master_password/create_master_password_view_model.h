#pragma once
// The choice of a new master password: a passphrase to draw on, the strength of what is typed,
// the password rules, the password typed twice. Returns the password to the caller, stores
// nothing.

#include "business_logic/services/password/kelvaro_zxcvbn.h"
#include "business_logic/services/password/passphrase.h"
#include "business_logic/services/password/password_validator.h"
#include "gui/values/password_strength_estimate.h"
#include "gui/values/strength_weigher.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

// The estimator's verdict on the password, as the strength bar shows it.
struct MasterPasswordStrength {
    double score = 0;  // 0 to 4
    QString warning;
    // Each once, in their first order.
    QStringList suggestions;
    bool operator==(const MasterPasswordStrength&) const = default;
};

struct CreateMasterPasswordState {
    QString password;
    QString repeat;
    // The password is not empty and the repeat equals it.
    bool match = false;
    // The password begins with the repeat: what is typed so far may still become equal.
    bool prefix = true;
    QString proposal;
    // The validator's lines under the password field, once the user has typed in it.
    std::optional<QString> passwordError;
    // A password was returned: later submits do nothing.
    bool submitted = false;
    // Of the password (of a single space while it is empty), weighed on a worker at each change:
    // for a moment after a keystroke, still that of the text before it.
    MasterPasswordStrength strength;
    bool operator==(const CreateMasterPasswordState&) const = default;
};

class CreateMasterPasswordViewModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        QString title;
        bool requireSpecialCharacters = false;
        // Language code, then "_" and the country when there is one.
        QString locale;
        Passphrase::UniformDraw draw;  // libsodium's when none
        MasterPasswordValidatorTexts texts = MasterPasswordValidatorTexts::english();
        zxcvbn::FeedbackTranslation feedback = KelvaroZxcvbn::englishTranslations();
        // Closes the page with the chosen password.
        std::function<void(QString)> close;
    };
    static constexpr int kProposalLength = 10;

    explicit CreateMasterPasswordViewModel(Dependencies dependencies, QObject* parent = nullptr);

    const CreateMasterPasswordState& state() const { return _state; }
    const QString& title() const { return _dependencies.title; }
    bool requireSpecialCharacters() const { return _dependencies.requireSpecialCharacters; }
    bool canSubmit() const { return _state.match && !_state.submitted; }

    void setPassword(const QString& text);
    void setRepeat(const QString& text);
    void regenerate();
    // Enter in either field and the button.
    void submit();
    // The language changed: texts of the rules and of the estimator's advice, and the locale whose
    // words the estimator knows and the next proposal draws from (the shown one stays).
    void setTexts(MasterPasswordValidatorTexts texts, zxcvbn::FeedbackTranslation feedback, QString locale);

    // The strength of a text (of a single space when it is empty), known words counted.
    PasswordStrengthEstimate estimate(const QString& text) const;
    // The same with the estimator's distinct suggestions.
    MasterPasswordStrength strengthOf(const QString& text) const;

signals:
    void changed();

private:
    void _buildEstimator();
    void _recomputeMatch();
    void _validate();

    Dependencies _dependencies;
    CreateMasterPasswordState _state;
    std::shared_ptr<const KelvaroZxcvbn> _estimator;
    StrengthWeigher _weigher;
};

}  // namespace kelvaro
