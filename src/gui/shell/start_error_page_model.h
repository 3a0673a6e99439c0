#pragma once
// What the page shows when the start-up failed: the localised advice (with the support
// address), then the error's text and its stack trace. There is no retry: the user restarts.

#include "gui/shell/shell_texts.h"

#include <QObject>
#include <QString>

namespace kelvaro {

struct StartErrorPageState {
    QString message;
    QString errorText;
    QString stackTrace;

    bool operator==(const StartErrorPageState&) const = default;
};

class StartErrorPageModel final : public QObject {
    Q_OBJECT
public:
    StartErrorPageModel(QString errorText, QString stackTrace, QString supportEmail, QObject* parent = nullptr);

    const StartErrorPageState& state() const { return _state; }
    // Reads the advice again in the interface language (after a change of language).
    void retranslate();

Q_SIGNALS:
    void changed();

private:
    QString _supportEmail;
    StartErrorPageState _state;
};

}  // namespace kelvaro
