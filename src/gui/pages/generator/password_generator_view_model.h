#pragma once
// The password generator sheet: four fresh secrets of different kinds for a length the user
// chooses. Picking one closes the sheet with it and copies it as a sensitive text; the sheet
// stores nothing.

#include "business_logic/services/password/kelvaro_password_generator.h"
#include "business_logic/stories/elements/element_stories.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace kelvaro {

enum class GeneratorProposal { withSpecialCharacters, withoutSpecialCharacters, numericPin, easyToRemember };

struct PasswordGeneratorState {
    int length = 16;
    QString withSpecialCharacters;
    QString withoutSpecialCharacters;
    QString numericPin;
    QString easyToRemember;
    bool operator==(const PasswordGeneratorState&) const = default;

    const QString& proposal(GeneratorProposal which) const;
    // Whether a step down or up stays in the length's range.
    bool canShorten() const;
    bool canLengthen() const;
};

class PasswordGeneratorViewModel final : public QObject {
    Q_OBJECT
public:
    static constexpr int kMinLength = 8;
    static constexpr int kMaxLength = 30;
    static constexpr int kInitialLength = 16;

    struct Dependencies {
        // Language code, then "_" and the country when there is one.
        QString locale = QStringLiteral("en");
        KelvaroPasswordGenerator::UniformDraw draw;  // libsodium's when none
        // The copy story for a sensitive text; it reports and calls back, never throws.
        std::function<QCoro::Task<void>(QString text, PlainCallbacks cb)> copySensitive;
        std::function<void(QString)> infoToast;
        std::function<void(QString)> errorToast;
        // Closes the sheet with the chosen text.
        std::function<void(QString)> close;
    };

    explicit PasswordGeneratorViewModel(Dependencies dependencies, QObject* parent = nullptr);

    const PasswordGeneratorState& state() const { return _state; }

    void regenerate();
    void decrement();
    void increment();
    // Held to 8..30.
    void setLength(int length);
    // Closes with the proposal first, then copies it; the copy's toast follows.
    void pick(GeneratorProposal which);

signals:
    void changed();

private:
    Dependencies _dependencies;
    PasswordGeneratorState _state;
    bool _picked = false;
};

}  // namespace kelvaro
