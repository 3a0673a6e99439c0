/*
 * Declares the page as a thin view over its view model: the page draws the state and passes
 * presses on, and the set-up starts when the page is first shown, not when it is built.
 */
#pragma once
// The manual set-up page, under the app bar "Browser setup".

#include "gui/frame/navigator.h"
#include "gui/pages/browser_extension/browser_manual_setup_view_model.h"

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kelvaro {

class BrowserManualSetupScreen final : public Page {
    Q_OBJECT
public:
    BrowserManualSetupScreen(BrowserExtensionPagePorts ports, BrowserApp browser, bool quickModeAllowed,
                             QWidget* parent = nullptr);
    QString pageName() const override { return QStringLiteral("BrowserManualSetupScreen"); }
    BrowserManualSetupViewModel& viewModel() const { return *_viewModel; }
    QPushButton* restartButton() const { return _restart; }
    // The address to open with its copy button.
    QWidget* fallbackUrlCopyPasting() const { return _fallbackUrlCopyPasting; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _buildCode(QVBoxLayout* column, QWidget* body, BrowserApp browser);
    void _buildFallbackUrlCopyPasting(QVBoxLayout* column, QWidget* body);
    QPushButton* _mainButton(QVBoxLayout* column, QWidget* body, std::function<QString()> text,
                             void (BrowserManualSetupViewModel::*press)());
    void _wire();
    void _render();

    // The view model and the widgets below belong to their Qt parents. _render uses the widgets
    // unchecked, so the constructor has to fill each pointer before the first render.
    BrowserManualSetupViewModel* _viewModel;
    QLabel* _codeHeader;
    QLabel* _code;
    QWidget* _fallbackUrlCopyPasting;
    QPushButton* _address;
    QPushButton* _activate;
    QLabel* _step;
    QPushButton* _restart;
    // Set at the first show event and not reset: one page object makes one automatic start.
    bool _started = false;
};

}  // namespace kelvaro
