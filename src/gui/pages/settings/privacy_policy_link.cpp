/*
 * Styles a push button as an underlined text link, binds its caption and hooks up its click; the
 * link class only supplies a caption and passes itself in, so other legal links can share the same
 * setup.
 */
#include "gui/pages/settings/privacy_policy_link.h"

namespace kelvaro {

void setUpLegalLink(QPushButton* button, TextFn text, std::function<void()> onPress) {
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; color: #2C5384; "
                       "font-weight: 700; text-decoration: underline; padding: 2px; }"));
    bindText(button, std::move(text));
    QObject::connect(button, &QPushButton::clicked, button, std::move(onPress));
}

PrivacyPolicyLink::PrivacyPolicyLink(std::function<void()> onPress, QWidget* parent) : QPushButton(parent) {
    setUpLegalLink(
        this, [] { return qtTrId("pdf_view_privacy_title"); }, std::move(onPress));
}

}  // namespace kelvaro
