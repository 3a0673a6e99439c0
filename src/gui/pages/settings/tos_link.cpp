/*
 * A link button for the terms of service that takes its look and click handling from
 * setUpLegalLink.
 */
#include "gui/pages/settings/tos_link.h"

#include "gui/pages/settings/privacy_policy_link.h"

namespace kelvaro {

TermsOfServiceLink::TermsOfServiceLink(std::function<void()> onPress, QWidget* parent) : QPushButton(parent) {
    setUpLegalLink(
        this, [] { return qtTrId("pdf_view_terms_title"); }, std::move(onPress));
}

}  // namespace kelvaro
