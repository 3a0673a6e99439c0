#include "gui/pages/master_password/create_master_password_view_model.h"

#include <sodium.h>

#include <algorithm>

namespace kelvaro {

namespace {

std::uint32_t uniform(const Passphrase::UniformDraw& draw, std::uint32_t bound) {
    if (draw) return draw(bound);
    static const bool ready = sodium_init() >= 0;
    (void)ready;
    return randombytes_uniform(bound);
}

// One word drawn at random starts with a capital and one ends with a digit.
QString withCapitalAndDigit(const QString& passphrase, const Passphrase::UniformDraw& draw) {
    QStringList words = passphrase.split(u'-');
    const auto count = std::uint32_t(words.size());
    QString& capital = words[qsizetype(uniform(draw, count))];
    capital = capital.left(1).toUpper() + capital.mid(1);
    words[qsizetype(uniform(draw, count))].append(QChar(char16_t(u'0' + uniform(draw, 10))));
    return words.join(u'-');
}

// A passphrase offered under the rule of 12 characters with a capital, a digit and a special
// character must meet it, or the user who takes it is refused: the hyphens are its special
// characters, and it gets a capital and a digit. A list whose words cannot meet the rule (a
// script without capitals, letters outside the allowed set) gives way to the English one,
// whose lower-case words always do.
QString proposalUnderRule(const CreateMasterPasswordViewModel::Dependencies& d) {
    constexpr int kTries = 16;
    const int length = CreateMasterPasswordViewModel::kProposalLength;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        QString proposal = withCapitalAndDigit(Passphrase::generate(d.locale, length, d.draw), d.draw);
        if (!masterPasswordValidator(proposal, d.texts, true)) return proposal;
    }
    return withCapitalAndDigit(Passphrase::generate(QStringLiteral("en"), length, d.draw), d.draw);
}

QString newProposal(const CreateMasterPasswordViewModel::Dependencies& d) {
    if (d.requireSpecialCharacters) return proposalUnderRule(d);
    return Passphrase::generate(d.locale, CreateMasterPasswordViewModel::kProposalLength, d.draw);
}

}  // namespace

CreateMasterPasswordViewModel::CreateMasterPasswordViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), _dependencies(std::move(dependencies)) {
    _state.proposal = newProposal(_dependencies);
    _buildEstimator();
    _state.strength = strengthOf(QString());
}

void CreateMasterPasswordViewModel::_buildEstimator() {
    auto estimator = std::make_shared<KelvaroZxcvbn>(_dependencies.requireSpecialCharacters);
    estimator->setKelvaroZxcvbnTranslations(_dependencies.feedback);
    estimator->addKnownWordList({QStringLiteral("Kelvaro")});
    estimator->addKnownWordList(Passphrase::wordList(_dependencies.locale));
    _estimator = std::move(estimator);
}

PasswordStrengthEstimate CreateMasterPasswordViewModel::estimate(const QString& text) const {
    const auto strength = strengthOf(text);
    return PasswordStrengthEstimate{std::clamp(static_cast<int>(strength.score), 0, 4), strength.warning};
}

namespace {

MasterPasswordStrength strengthFrom(const zxcvbn::Result& result) {
    QStringList suggestions = result.feedback.suggestions;
    suggestions.removeDuplicates();
    return {std::clamp(result.score, 0.0, 4.0), result.feedback.warning, suggestions};
}

QString weighed(const QString& text) {
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

}  // namespace

MasterPasswordStrength CreateMasterPasswordViewModel::strengthOf(const QString& text) const {
    return strengthFrom(_estimator->estimate(weighed(text)));
}

void CreateMasterPasswordViewModel::_recomputeMatch() {
    _state.match = !_state.password.isEmpty() && _state.password == _state.repeat;
    _state.prefix = _state.password.startsWith(_state.repeat);
}

void CreateMasterPasswordViewModel::_validate() {
    _state.passwordError =
        masterPasswordValidator(_state.password, _dependencies.texts, _dependencies.requireSpecialCharacters);
}

void CreateMasterPasswordViewModel::setPassword(const QString& text) {
    _state.password = text;
    _recomputeMatch();
    _validate();
    // Off the keystroke: the estimator's cost grows quickly with the length, and its known words
    // make each text dearer here.
    _weigher.weigh(_estimator, weighed(text), [this](const zxcvbn::Result& result) {
        const auto strength = strengthFrom(result);
        if (strength == _state.strength) return;
        _state.strength = strength;
        emit changed();
    });
    emit changed();
}

void CreateMasterPasswordViewModel::setRepeat(const QString& text) {
    if (text == _state.repeat) return;
    _state.repeat = text;
    _recomputeMatch();
    emit changed();
}

void CreateMasterPasswordViewModel::regenerate() {
    _state.proposal = newProposal(_dependencies);
    emit changed();
}

void CreateMasterPasswordViewModel::setTexts(MasterPasswordValidatorTexts texts, zxcvbn::FeedbackTranslation feedback,
                                             QString locale) {
    _dependencies.texts = std::move(texts);
    _dependencies.feedback = std::move(feedback);
    _dependencies.locale = std::move(locale);
    _buildEstimator();
    if (_state.passwordError) _validate();
    _weigher.drop();
    _state.strength = strengthOf(_state.password);
    emit changed();
}

void CreateMasterPasswordViewModel::submit() {
    if (!canSubmit()) return;
    if (_dependencies.requireSpecialCharacters) {
        _validate();
        if (_state.passwordError) {
            emit changed();
            return;
        }
    }
    // A second press while the page closes must not hand the password out twice.
    _state.submitted = true;
    emit changed();
    if (_dependencies.close) _dependencies.close(_state.password);
}

}  // namespace kelvaro
