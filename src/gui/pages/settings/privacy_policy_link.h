#pragma once
// The privacy-policy link: "Privacy policy" in bold, underlined; a click runs the given action
// (the privacy policy of the current language in the document viewer).

#include "gui/l10n/retranslate.h"

#include <QPushButton>

#include <functional>

namespace kelvaro {

// The look of the legal links: bold, underlined, in the theme's dark blue, without a frame.
void setUpLegalLink(QPushButton* button, TextFn text, std::function<void()> onPress);

class PrivacyPolicyLink final : public QPushButton {
    Q_OBJECT
public:
    explicit PrivacyPolicyLink(std::function<void()> onPress, QWidget* parent = nullptr);
};

}  // namespace kelvaro
