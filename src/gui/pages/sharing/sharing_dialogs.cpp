#include "gui/pages/sharing/sharing_dialogs.h"

#include "gui/dialogs/common_dialogs.h"
#include "gui/frame/dialog_host.h"

#include <QPointer>

namespace kelvaro {

namespace {

QCoro::Task<bool> askIn(QPointer<QWidget> anchor, SharingQuestion question) {
    auto* host = anchor ? DialogHost::of(anchor) : nullptr;
    if (!host) co_return false;
    ConfirmationOptions options;
    options.title = question.title;
    // The theme has no amber text button: warnings keep the usual confirm colour.
    options.confirmRole = qstrcmp(question.confirmRole, "danger") == 0 ? "danger" : "text";
    auto ask = showConfirmationDialog(*host, std::move(question.cancel), std::move(question.message),
                                      std::move(question.confirm), std::move(options));
    co_return co_await std::move(ask);
}

}  // namespace

AskSharingQuestion sharingQuestionsFor(std::function<QWidget*()> anchor) {
    return [anchor](SharingQuestion question) { return askIn(anchor(), std::move(question)); };
}

}  // namespace kelvaro
