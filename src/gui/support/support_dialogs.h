#pragma once
// The support dialog (the installation's context and the logs, by a prefilled e-mail or by
// copying) and the rating question.

#include "business_logic/stories/app/support_stories.h"
#include "gui/dialogs/alert_frame.h"
#include "gui/frame/window_services.h"

#include <memory>
#include <variant>

class QLabel;
class QPushButton;

namespace kelvaro {

class ClipboardButton;

class SupportInfoDialog final : public AlertDialog<std::monostate> {
    Q_OBJECT
public:
    // Its toasts show in the window.
    SupportInfoDialog(std::shared_ptr<SupportStories> stories, WindowServices window, QWidget* parent = nullptr);

    // The localised mail body around the context and the logs.
    static QString feedbackBody(const QString& context, const QString& logs);

    QPushButton* mailButton() const { return _mail; }
    QPushButton* copyLogsButton() const { return _copyLogs; }
    QLabel* contextLabel() const { return _context; }

private:
    std::shared_ptr<SupportStories> _stories;
    Subscription _info;
    QPushButton* _mail;
    QPushButton* _copyLogs;
    QLabel* _context;
    ClipboardButton* _copyContext;
};

class DialogHost;

// Opens the support dialog over the page shown; a click outside closes it.
void showSupportInfoDialog(DialogHost& host, std::shared_ptr<SupportStories> stories, WindowServices window);

// The rating question: true to rate, false for later; it cannot be dismissed by a click outside.
class RatingDialog final : public AlertDialog<bool> {
    Q_OBJECT
public:
    RatingDialog(bool isPerso, QWidget* parent = nullptr);
    QPushButton* laterButton() const { return _later; }
    QPushButton* rateButton() const { return _rate; }

private:
    QPushButton* _later;
    QPushButton* _rate;
};

}  // namespace kelvaro
