#pragma once
// The emergency message in red at the top of the window: open, the message (scrollable) and a
// link to more information; closed, only "Urgent message". The chevron row toggles it.

#include "business_logic/business_state/flags/emergency_message_banner_state.h"
#include "foundation/observable.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace kelvaro {

class EmergencyMessageBanner final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> toggle;
        // Only http and https links reach it.
        std::function<void(QString url)> openLink;
    };
    EmergencyMessageBanner(Observable<EmergencyMessageBannerState>& state, Actions actions, QWidget* parent = nullptr);

    // The text shown for a message in the interface's language ("en" or "fr").
    static QString textOf(const EmergencyMessage& message, const QString& language);
    // Whether a message's link may be opened.
    static bool isOpenableLink(const QString& link);

    // The contents are made with the first message: none of them exists before it.
    QLabel* messageLabel() const { return _message; }
    QPushButton* linkButton() const { return _link; }
    QToolButton* toggleButton() const { return _toggle; }

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _build();
    void _render();
    void _fitHeight();

    Observable<EmergencyMessageBannerState>& _state;
    Actions _actions;
    Subscription _subscription;
    QScrollArea* _scroll = nullptr;
    QLabel* _message = nullptr;
    QPushButton* _link = nullptr;
    QLabel* _closedTitle = nullptr;
    QToolButton* _toggle = nullptr;
};

}  // namespace kelvaro
