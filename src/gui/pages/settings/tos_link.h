#pragma once
// The terms-of-use link: "Terms and Conditions of Use" in bold, underlined, shrunk to fit its
// line; a click runs the given action (the document viewer's openTOS).

#include <QPushButton>

#include <functional>

namespace kelvaro {

class TermsOfServiceLink final : public QPushButton {
    Q_OBJECT
public:
    explicit TermsOfServiceLink(std::function<void()> onPress, QWidget* parent = nullptr);
};

}  // namespace kelvaro
