// The account page whose saving failed, and the generator sheet with its draws fixed, as the
// screenshot program shows them.
#include "gui/pages/account_form/internet_account_form.h"
#include "gui/pages/account_form/internet_account_screens.h"
#include "gui/pages/generator/password_generator.h"
#include "gui/screenshots/screenshot_registry.h"

#include "gui/frame/app.h"
#include "gui/gui_test_support.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/screenshots/screenshot_window.h"

#include <QLineEdit>

namespace kelvaro {
namespace {
namespace account_form_screenshots {

// The same draws on every run, so the images do not change between runs.
KelvaroPasswordGenerator::UniformDraw fixedDraw() {
    // The state sits behind a shared_ptr, so a copy of the returned function carries on the same
    // sequence instead of starting again from the first draw.
    auto next = std::make_shared<std::uint64_t>(42);
    return [next](std::uint32_t bound) {
        *next = *next * 6364136223846793005ULL + 1442695040888963407ULL;
        // Keeps the upper 31 bits of the state and brings them into 0 to bound - 1. A bound of 0
        // would divide by zero.
        return static_cast<std::uint32_t>((*next >> 33) % bound);
    };
}

InternetAccountScreenDependencies dependencies(bool withFolders) {
    InternetAccountScreenDependencies deps;
    deps.form.websites = [] {
        return std::vector<WebsiteConfig>{
            {QStringLiteral("Amazon"), QStringLiteral("https://www.amazon.com")},
            {QStringLiteral("Netflix"), QStringLiteral("https://www.netflix.com")},
            {QStringLiteral("La Banque Postale"), QStringLiteral("https://www.labanquepostale.fr")},
            {QStringLiteral("Leboncoin"), QStringLiteral("https://www.leboncoin.fr")},
            {QStringLiteral("Spotify"), QStringLiteral("https://accounts.spotify.com")},
            {QStringLiteral("Twitter"), QStringLiteral("https://twitter.com/login")},
            {QStringLiteral("Facebook"), QStringLiteral("https://www.facebook.com")},
            {QStringLiteral("Google"), QStringLiteral("https://accounts.google.com")},
            {QStringLiteral("Microsoft"), QStringLiteral("https://login.live.com")}};
    };
    // Matches anywhere in the login without regard to case, but drops one that equals the typed
    // text exactly, as nothing is left to complete. "MARTIN" gives both logins; the full first
    // address gives none.
    deps.form.loginSuggestions = [](const QString& typed) {
        QStringList known{QStringLiteral("anna.martin@example.com"), QStringLiteral("amartin@work.example.com")};
        QStringList kept;
        for (const auto& login : known)
            if (login.contains(typed, Qt::CaseInsensitive) && login != typed) kept << login;
        return kept;
    };
    deps.form.folderName = [](const QString&) { return qtTrId("folder_tree_root_folder"); };
    // Ends at once without a descriptor. The return type has to be written out, because a
    // coroutine lambda cannot deduce it.
    deps.form.openTotpSetup = []() -> QCoro::Task<std::optional<TotpUrlDescriptor>> { co_return std::nullopt; };
    // Captured by value: the function is called after this one has returned.
    deps.hasFolders = [withFolders] { return withFolders; };
    return deps;
}

std::shared_ptr<const InternetAccountState> sampleAccount() {
    return InternetAccountState::make(
        {.id = QStringLiteral("acc-1"),
         .name = QStringLiteral("La Banque Postale"),
         .parentID = QStringLiteral("0_0"),
         .urls = {QStringLiteral("https://www.labanquepostale.fr"), QStringLiteral("https://m.labanquepostale.fr")},
         .login = QStringLiteral("anna.martin@example.com"),
         .password = QStringLiteral("azerty123"),
         .note = QStringLiteral("Joint account, card ending 4242"),
         .totp = TotpUrlDescriptor::fromSecret(QStringLiteral("JBFHX9CSUMMI2IFV"))});
}

// Hands back the pointer with its own type, so that the caller can reach members such as form().
// Pending events are settled first, so the caller works on a page that is already in place.
template <typename Screen>
Screen* push(App& app, Screen* screen) {
    app.navigator().push(screen);
    testing::settle();
    return screen;
}

// The constant is there for its constructor, which receives the name of the image and the function
// that builds its window.
const ScreenshotRegistration saveFailed(QStringLiteral("account-form-edition-failed"), [] {
    auto app = screenshotWindow();
    auto deps = dependencies(true);
    // Answers with the sample whatever id is asked; the screen below asks for the id the sample
    // carries.
    deps.account = [](const QString&) { return sampleAccount(); };
    auto* page = push(*app, new InternetAccountEditionScreen(deps, QStringLiteral("acc-1")));
    page->form()->passwordField()->setFocus();
    // No saving is run: the error is posted by hand over the open page.
    app->windowServices().toasts().error(qtTrId("error_generic"));
    return app;
});

// Shows the generator sheet over an empty creation page, once for each of the lengths registered
// below.
std::unique_ptr<App> generator(int length) {
    auto app = screenshotWindow();
    push(*app, new InternetAccountCreationScreen(dependencies(false)));
    PasswordGeneratorViewModel::Dependencies deps;
    deps.locale = localeName(currentLanguage());
    // Has to be set before the dependencies are moved into the sheet.
    deps.draw = fixedDraw();
    auto* sheet = new PasswordGenerator(std::move(deps));
    app->navigator().dialogs().show(sheet);
    // Goes through the model of the sheet already on screen, so the length replaces the one it
    // opened with.
    sheet->viewModel().setLength(length);
    return app;
}

const ScreenshotRegistration generator16(QStringLiteral("password-generator"), [] { return generator(16); });
const ScreenshotRegistration generator8(QStringLiteral("password-generator-shortest"), [] { return generator(8); });
const ScreenshotRegistration generator30(QStringLiteral("password-generator-longest"), [] { return generator(30); });

const ScreenshotRegistration generatorCopied(QStringLiteral("password-generator-copied"), [] {
    auto app = screenshotWindow();
    auto* page = push(*app, new InternetAccountCreationScreen(dependencies(false)));
    // The password is written out and not drawn, so this image needs no fixed draw. It is then
    // unobscured so that the image shows its characters.
    page->formViewModel().setPassword(QStringLiteral("k7#Rt2!vQp9@Lm4$"));
    page->formViewModel().setObscured(false);
    // arg() puts the translated label into the sentence. The toast is posted directly, without a
    // copy to the clipboard.
    app->windowServices().toasts().info(qtTrId("clipboard_button_copied").arg(qtTrId("generator_password_label")));
    return app;
});

}  // namespace account_form_screenshots
}  // namespace
}  // namespace kelvaro
