#pragma once
// What the page shows when the start-up failed: the localised advice (with the support
// address), then, in a sentence of the interface language, what went wrong. The failure's class
// and stack trace stay in the log. There is no retry: the user restarts.

#include "gui/shell/shell_texts.h"

#include <QObject>
#include <QString>

#include <exception>

namespace kelvaro {

// What went wrong, as the user reads it: what stands in the way of the data folder or of one of
// its files, another program on the same data folder, the sentence of one of the program's own
// failures, else the generic sentence.
QString startErrorSentence(const std::exception_ptr& error);

struct AppStartErrorTranslatedMessageState {
    QString message;
    QString errorText;

    bool operator==(const AppStartErrorTranslatedMessageState&) const = default;
};

class AppStartErrorTranslatedMessageModel final : public QObject {
    Q_OBJECT
public:
    AppStartErrorTranslatedMessageModel(std::exception_ptr error, QString supportEmail, QObject* parent = nullptr);

    const AppStartErrorTranslatedMessageState& state() const { return _state; }
    // Reads the texts again in the interface language (after a change of language).
    void retranslate();

Q_SIGNALS:
    void changed();

private:
    AppStartErrorTranslatedMessageState _compute() const;

    std::exception_ptr _error;
    QString _supportEmail;
    AppStartErrorTranslatedMessageState _state;
};

}  // namespace kelvaro
