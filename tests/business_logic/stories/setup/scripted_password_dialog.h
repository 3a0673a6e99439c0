#pragma once
// The master-password dialog as a user drives it: the passwords typed in turn, each one
// checked; the dialog is given up when they run out.

#include "business_logic/stories/setup/master_password_stories.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace kelvaro::testing {

struct ScriptedPasswordDialog {
    QStringList typed;
    int shown = 0;
    std::vector<CheckPasswordResult> checks;

    AskCheckedPassword ask() {
        return [this](PasswordCheck check) { return run(std::move(check)); };
    }
    QCoro::Task<std::optional<QString>> run(PasswordCheck check) {
        ++shown;
        while (!typed.isEmpty()) {
            const QString password = typed.takeFirst();
            auto checking = check(password);
            const CheckPasswordResult result = co_await std::move(checking);
            checks.push_back(result);
            if (std::holds_alternative<CheckPasswordSuccess>(result)) co_return password;
        }
        co_return std::nullopt;
    }
};

}  // namespace kelvaro::testing
