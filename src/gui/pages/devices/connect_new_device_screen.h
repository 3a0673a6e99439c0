#pragma once
// The page on which this device invites a new one: the button that generates the pairing code,
// then the code with its QR code and a copy button. Its back arrow and Escape run the leaving
// procedure, which closes the page itself.

#include "gui/frame/navigator.h"
#include "gui/pages/devices/connect_new_device_view_model.h"

class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace kelvaro {

class ClipboardButton;
class QrCodeView;

class ConnectNewDeviceScreen final : public Page {
    Q_OBJECT
public:
    // `close` of the dependencies is this page's own when none is given.
    explicit ConnectNewDeviceScreen(ConnectNewDeviceViewModel::Dependencies dependencies, QWidget* parent = nullptr);

    ConnectNewDeviceViewModel& viewModel() { return *_viewModel; }
    QToolButton* leaveButton() const { return _leave; }
    QPushButton* generateButton() const { return _generate; }
    QLabel* codeLabel() const { return _code; }
    // Null until a code is shown.
    QrCodeView* qrCode() const { return _qr; }
    ClipboardButton* copyButton() const { return _copy; }

private:
    QWidget* _buildScroll(QVBoxLayout* outer);
    void _buildGenerateBody(QWidget* content);
    void _buildLoadingBody(QWidget* content);
    void _buildCodeBody(QWidget* content);
    void _wire();
    void _render();

    ConnectNewDeviceViewModel* _viewModel;
    QToolButton* _leave;
    QStackedLayout* _bodies;
    QWidget* _generateBody;
    QWidget* _loadingBody;
    QWidget* _codeBody;
    QPushButton* _generate;
    QWidget* _qrSlot;
    QrCodeView* _qr = nullptr;
    QLabel* _code;
    ClipboardButton* _copy;
};

}  // namespace kelvaro
