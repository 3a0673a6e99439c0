#include "business_logic/stories/trusted_contacts/contact_protocol_stories.h"

#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/story_scope.h"
#include "foundation/async.h"
#include "foundation/exceptions/exceptions.h"

#include <QUrlQuery>

#include <stdexcept>

namespace kelvaro {

namespace {

const QString kScheme = QStringLiteral("kelvaro");
const QString kContactHost = QStringLiteral("contact-protocol");

// A name may hold "&", "#" or spaces: unescaped, they would cut or change the link.
QString encoded(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

bool hasCode(const QUrl& link) {
    return QUrlQuery(link).hasQueryItem(QStringLiteral("code"));
}

// Exactly three parts of exactly eight characters.
bool isWellFormedCode(const QString& code) {
    const QStringList parts = code.split(QLatin1Char('-'));
    if (parts.size() != 3) return false;
    for (const auto& part : parts)
        if (part.size() != 8) return false;
    return true;
}

void call(const std::function<void()>& callback) {
    if (callback) callback();
}

}  // namespace

QString storyBuildContactProtocolUrlForQRDisplay(const QString& code, const QString& name) {
    return QStringLiteral("kelvaro://contact-protocol?name=") + encoded(name) + QStringLiteral("&code=") +
           encoded(code);
}

QString buildDataBackupProtocolLink(const QString& code) {
    return QStringLiteral("kelvaro://backup-protocol?code=") + encoded(code);
}

QString buildPasswordBackupProtocolLink(const QString& code) {
    return QStringLiteral("kelvaro://password-backup-protocol?code=") + encoded(code);
}

bool storyContactProtocolQRValidator(const std::optional<QString>& text) {
    if (!text) return false;
    // Read leniently, as links are read where they are opened: the other program inserts the
    // name as typed, so a scanned name may hold spaces or a lone "%". Only the code is taken from
    // the link.
    const QUrl link(*text, QUrl::TolerantMode);
    if (!link.isValid()) return false;
    return link.scheme() == kScheme && link.host() == kContactHost && hasCode(link);
}

bool isContactProcotol(const QUrl& link, const QString& webAppHost) {
    // One path segment exactly: "/contact-protocol/" has a second, empty one. No host configured
    // takes no web link, not even one without a host.
    if (!link.isValid()) return false;
    if (link.scheme() == QStringLiteral("https") && !webAppHost.isEmpty() &&
        link.host().compare(webAppHost, Qt::CaseInsensitive) == 0 && link.path() == QLatin1Char('/') + kContactHost &&
        hasCode(link))
        return true;
    return link.scheme() == kScheme && link.host() == kContactHost && hasCode(link);
}

QCoro::Task<void> handleContactProtocolLink(std::shared_ptr<DeviceEnvironment> environment, QUrl link,
                                            ContactProtocolCallbacks callbacks) {
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        const QUrlQuery query(link);
        if (!query.hasQueryItem(QStringLiteral("code"))) throw std::invalid_argument("the link has no code");
        const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        if (!isWellFormedCode(code)) {
            call(callbacks.contactProtocolOnBadFormat);
            co_return;
        }
        if (!callbacks.contactProtocolRequestChooseVaultToUnlock) co_return;
        auto choosing = callbacks.contactProtocolRequestChooseVaultToUnlock();
        const std::optional<std::int64_t> index = co_await std::move(choosing);
        if (!index) co_return;
        auto vault = environment->personalVault(*index);
        if (!vault) throw std::logic_error("the chosen personal vault is not in the vault list");
        scope.showLoader();
        // The invitation's two expected refusals are answers for the user, not failures.
        std::exception_ptr refusal;
        std::optional<TrustedContactData> data;
        try {
            auto retrieval = vault->contacts().retrieveContactDataFromPairingCode(code);
            data = co_await std::move(retrieval);
        } catch (const SelfInvitationException&) {
            refusal = std::current_exception();
        } catch (const ContactInvitationRevokedException&) {
            refusal = std::current_exception();
        }
        scope.finish();
        if (refusal) {
            try {
                std::rethrow_exception(refusal);
            } catch (const SelfInvitationException&) {
                call(callbacks.contactProtocolOnSelfInvitationError);
            } catch (...) {
                call(callbacks.contactProtocolOnInvitationRevokedError);
            }
            co_return;
        }
        // The name page is left running: the link's handling ends here, and what the page does
        // later is no failure of the link (no "Invalid code" for it).
        if (callbacks.contactProtocolOnSuccess)
            detach(callbacks.contactProtocolOnSuccess(*data), QStringLiteral("contactProtocolOnSuccess"));
    };
    auto run =
        runStory({.name = QStringLiteral("handleContactProtocolLink"), .loader = false, .environment = environment},
                 std::move(body), [&callbacks](StoryFailure) { call(callbacks.contactProtocolBadCodeError); });
    co_await std::move(run);
}

}  // namespace kelvaro
