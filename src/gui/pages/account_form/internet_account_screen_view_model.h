#pragma once
// What the creation and edition pages of an internet account do with a valid form: run the
// story, keep "Save" disabled while it runs, say how it went and go back to the vault screen.

#include "business_logic/stories/elements/element_stories.h"
#include "business_logic/stories/otp/totp_stories.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace kelvaro {

class InternetAccountScreenViewModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        std::function<QCoro::Task<void>(NewInternetAccount values, AddElementCallbacks cb)> storyAddInternetAccount;
        std::function<QCoro::Task<void>(QString id, InternetAccountValues values, EditElementCallbacks cb)>
            storyEditInternetAccount;
        std::function<void(QString)> successToast;
        std::function<void(QString)> errorToast;
        // Closes every page above the vault screen.
        std::function<void()> backToVaultScreen;
    };

    // Creation without an account id, edition of the account with that id.
    InternetAccountScreenViewModel(Dependencies dependencies, std::optional<QString> accountId,
                                   QObject* parent = nullptr);

    bool submitEnabled() const { return _submitEnabled; }
    bool isCreation() const { return !_accountId.has_value(); }

    // The values of a valid form; nothing while a story runs.
    void submit(NewInternetAccount values);

signals:
    void changed();

private:
    void _setSubmitEnabled(bool enabled);

    Dependencies _dependencies;
    std::optional<QString> _accountId;
    bool _submitEnabled = true;
};

}  // namespace kelvaro
