#pragma once
// The one-time-code card of an unfolded account: "Generate a TOTP code" until pressed, then the
// current code until its window closes, the next code for a whole period, and the button
// again. Codes come from the one-time-code stories, reached through TotpCodes.

#include "gui/pages/account_tile/totp_card_view_model.h"

#include <QObject>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class QToolButton;

namespace kelvaro {

class CardSubtitle;

class TotpCard final : public QWidget {
    Q_OBJECT
public:
    // onCopy copies the code (sensitive) and says so.
    TotpCard(TotpUrlDescriptor descriptor, TotpCodes codes, TimerFactory& timers, std::function<void(QString)> onCopy,
             QWidget* parent = nullptr);

    TotpCardViewModel& viewModel() { return *_viewModel; }
    QToolButton* generateButton() const { return _generate; }
    QToolButton* copyButton() const { return _copy; }
    QString shownCode() const;

private:
    void _render();
    void _onTap();

    TotpCardViewModel* _viewModel;
    std::function<void(QString)> _onCopy;
    CardSubtitle* _codeLabel;
    QWidget* _ring;
    QToolButton* _generate;
    QToolButton* _copy;
};

}  // namespace kelvaro
