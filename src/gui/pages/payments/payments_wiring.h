#pragma once
// The payments tab and its pages over one device: its payment list and search, its element
// stories, the window's navigator, dialogs and toasts.

#include "business_logic/stories/elements/element_stories.h"
#include "foundation/clock.h"
#include "gui/frame/window_services.h"
#include "gui/pages/payments/payment_screen_view_models.h"
#include "gui/pages/payments/payment_tile_content.h"

#include <memory>

class QWidget;

namespace kelvaro {

class DeviceEnvironment;
class PaymentsView;

struct PaymentsServices {
    std::shared_ptr<DeviceEnvironment> environment;
    // The window the pages show in: its navigator, dialogs and toasts.
    WindowServices window;
    // Copies through the secure clipboard when the vault asks for it.
    ElementStoryServices elementServices;
    TimerFactory* timers = &qtTimerFactory();
    // Closes every page above the vault screen.
    std::function<void()> backToVaultScreen;
};

PaymentScreenDependencies paymentScreenDependencies(const PaymentsServices& services);
PaymentTileDependencies paymentTileDependencies(const PaymentsServices& services);
PaymentsView* makePaymentsView(const PaymentsServices& services, QWidget* parent = nullptr);

}  // namespace kelvaro
