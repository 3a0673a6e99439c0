// The pro master-password reset page: its own checks without a server, then the whole
// procedure on the fake pro server from the password prompt's forgotten-password link to the
// open vault under its new password.
#include "gui/pages/vault/pro_vault_reset_password_screen.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/stories/pro_vault/pro_vault_test_support.h"
#include "foundation/exceptions/exceptions.h"
#include "gui/controls/password_field.h"
#include "gui/gui_test_support.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/notifications/toast_overlay.h"
#include "gui/pages/adapters/pro_vault_reset_page.h"
#include "gui/pages/adapters/program_pages.h"
#include "gui/pages/element_services_support.h"
#include "gui/pages/master_password/create_master_password_screen.h"
#include "gui/pages/master_password/password_dialog.h"
#include "gui/pages/unlock/unlock_password_dialog.h"
#include "gui/pages/vault/vault_screen.h"
#include "gui/pages/vault_list/vault_list_screen.h"
#include "gui/qstring_printer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace testing;

// Tests the reset of a pro vault's master password at two levels. The first test drives the
// view-model alone, with lambdas in place of the request and verify stories and a list that
// collects the toasts. The second clicks through real pages against a fake server, where each step
// waits for the page or dialog it needs before touching it. The helpers find the page on top of
// the navigator, or null when it is of another type, and look for a toast by its exact text.
template <typename P>
P* current(TestWindow& window) {
    return dynamic_cast<P*>(window.navigator().currentPage());
}

bool toastShown(TestWindow& window, const QString& text) {
    for (auto* toast : window.app->toasts().toasts())
        if (auto* t = dynamic_cast<KelvaroToastWidget*>(toast); t && t->text() == text) return true;
    return false;
}

TEST(ProVaultResetPassword, AnEmptyCodeIsRefusedAndANewRequestClearsTheCode) {
    Localization::instance().setLanguage(Language::en);
    int verifications = 0;
    QStringList toasts;
    ProVaultResetPasswordViewModel::Dependencies d;
    d.vaultIndex = 3;
    // The request story calls whatever this holds, so it must be assigned before each request;
    // calling it empty would throw.
    std::function<void(RequestMasterPasswordResetCallbacks&)> answer;
    d.storyRequest = [&](std::int64_t index, RequestMasterPasswordResetCallbacks cb) -> QCoro::Task<void> {
        EXPECT_EQ(index, 3);
        answer(cb);
        co_return;
    };
    d.storyVerify = [&](QString, std::int64_t, VerifyMasterPasswordResetCodeCallbacks cb) -> QCoro::Task<void> {
        ++verifications;
        cb.onError(std::make_shared<const PasswordResetRequestNotFoundException>());
        co_return;
    };
    // Both kinds of toast go into one list under a prefix, so a single comparison checks text,
    // kind and order.
    d.errorToast = [&](QString t) { toasts << "error: " + t; };
    d.successToast = [&](QString t) { toasts << "success: " + t; };
    ProVaultResetPasswordViewModel vm(d);

    // The code is still empty, so the check stops before the verify story and the counter stays at
    // 0.
    runTask(vm.onVerify());
    EXPECT_EQ(vm.state().codeError, QStringLiteral("This field is required"));
    EXPECT_EQ(verifications, 0);
    // Typing removes the error, and also leaves a code in place for the next request to clear.
    vm.onCodeChanged(QStringLiteral("ABC"));
    EXPECT_FALSE(vm.state().codeError);

    answer = [](RequestMasterPasswordResetCallbacks& cb) { cb.onPendingAdminCheck(); };
    runTask(vm.onRequestReset());
    EXPECT_EQ(vm.state().code, QString());
    answer = [](RequestMasterPasswordResetCallbacks& cb) { cb.onMailSent(); };
    runTask(vm.onRequestReset());
    // A null exception must still give the user a general message.
    answer = [](RequestMasterPasswordResetCallbacks& cb) { cb.onError(nullptr); };
    runTask(vm.onRequestReset());

    // The failure names the exception's kind, never its message.
    vm.onCodeChanged(QStringLiteral("ABC"));
    runTask(vm.onVerify());
    // Four entries for three requests and one failed verification: the refused empty code showed
    // its error at the field and raised no toast.
    EXPECT_EQ(toasts,
              QStringList({"success: Request sent to admin.", "success: Email sent.", "error: An error occured.",
                           "error: Cannot verify reset token : PasswordResetRequestNotFoundException"}));
    // A failed verification keeps the typed code, unlike a new request.
    EXPECT_EQ(vm.state().code, QStringLiteral("ABC"));
}

TEST(ProVaultResetPassword, FromTheForgottenLinkToTheVaultOpenUnderTheNewPassword) {
    const QString newPassword = QStringLiteral("Correct-Horse-42!");
    ProNetwork net;
    ProDevice device(net, QStringLiteral("device-office"));
    auto vault = device.setUpNewUser(kAlice);
    // The vault has to be locked for its tile to lead to the password prompt.
    runTask(vault->lock(nullptr));

    // The reset page's factory needs the pages, which are created only afterwards from the options
    // that contain it. It gets this shared slot now, and the slot is filled once the pages exist.
    // Being weak, the pointer does not keep them alive.
    auto held = std::make_shared<std::weak_ptr<ProgramPages>>();
    const WindowServices shown;
    ProgramPages::Options options;
    options.environment = device.device.env;
    options.window = shown;
    options.elementServices = completeElementServices(options.elementServices);
    options.setupPages.proVaultResetPassword = proVaultResetPasswordPage(device.device.env, shown, held);
    auto pages = ProgramPages::create(options);
    *held = pages;
    TestWindow window([&] { return pages->vaultListScreen(); }, nullptr, shown);

    QTest::mouseClick(current<VaultListScreen>(window)->tiles().front(), Qt::LeftButton);
    UnlockPasswordDialog* prompt = nullptr;
    // The assignment inside the condition keeps the dialog found by the last try, so the pointer
    // is set once the wait succeeds.
    ASSERT_TRUE(spinUntil([&] { return (prompt = dynamic_cast<UnlockPasswordDialog*>(window.dialogs().top())); }));
    ASSERT_TRUE(prompt->forgottenButton() && prompt->forgottenButton()->isVisible());
    QTest::mouseClick(prompt->forgottenButton(), Qt::LeftButton);
    ProVaultResetPasswordScreen* page = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (page = current<ProVaultResetPasswordScreen>(window)); }));

    QTest::mouseClick(page->requestButton(), Qt::LeftButton);
    // The token is read from the server below by dereferencing an optional, so the test must stop
    // here if none was issued.
    ASSERT_TRUE(spinUntil([&] { return net.server->resetTokenOf(kAlice).has_value(); }));
    EXPECT_TRUE(spinUntil([&] { return toastShown(window, QStringLiteral("Email sent.")); }));

    QTest::keyClicks(page->codeField(), *net.server->resetTokenOf(kAlice));
    // The Return key submits the code, so no button is clicked.
    QTest::keyClick(page->codeField(), Qt::Key_Return);
    CreateMasterPasswordScreen* choose = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (choose = current<CreateMasterPasswordScreen>(window)); }));
    // Both fields get the same text at once; the events this causes are settled before the form is
    // submitted.
    choose->passwordField()->field()->setText(newPassword);
    choose->repeatField()->field()->setText(newPassword);
    settle();
    QTest::mouseClick(choose->submitButton(), Qt::LeftButton);

    ASSERT_TRUE(spinUntil([&] { return current<VaultScreen>(window) != nullptr; }));
    EXPECT_TRUE(vault->isUnlocked());
    EXPECT_TRUE(vault->checkPassword(newPassword));
    // The reset page is gone: the vault screen stands on the vault list.
    EXPECT_EQ(window.navigator().pageCount(), 2);
    // This local hides the page helper of the same name for the rest of the test, so page lookups
    // have to come before it.
    const auto current = device.device.env->roots->currentVault.value();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->index, vault->publicDescription().index);
}

}  // namespace
}  // namespace kelvaro
