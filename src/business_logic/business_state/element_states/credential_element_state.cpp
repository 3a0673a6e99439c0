#include "business_logic/business_state/element_states/credential_element_state.h"

namespace kelvaro {

CredentialElementState::CredentialElementState(QString id, QString name, QString parentID, bool isOneElementSharedVault)
    : id(std::move(id)),
      name(std::move(name)),
      parentID(std::move(parentID)),
      isOneElementSharedVault(isOneElementSharedVault) {}

CredentialElementState::~CredentialElementState() = default;

QStringList withoutUrlPlaceholders(const QStringList& urls) {
    static const QString placeholder = QStringLiteral("https://");
    // Mostly none: the same list then, shared rather than copied (a fold makes every account).
    if (!urls.contains(placeholder)) return urls;
    QStringList kept;
    kept.reserve(urls.size());
    for (const QString& url : urls)
        if (url != placeholder) kept.append(url);
    return kept;
}

}  // namespace kelvaro
