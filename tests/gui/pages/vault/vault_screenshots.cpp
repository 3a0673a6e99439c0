// The retry countdown of the master-password dialog, as the screenshot program shows it. The
// vault screen itself is shot from the composed program.
#include "gui/pages/vault/next_retry_timer.h"
#include "gui/screenshots/screenshot_registry.h"

#include "support/fake_clock.h"

#include <QVBoxLayout>

namespace kelvaro {
namespace {
namespace vault_screenshots {

const ScreenshotRegistration retryCountdown(QStringLiteral("next-retry-timer"), [] {
    auto holder = std::make_unique<QWidget>();
    holder->setObjectName(QStringLiteral("shotPage"));
    holder->setStyleSheet(QStringLiteral("#shotPage { background: white; }"));
    auto* column = new QVBoxLayout(holder.get());
    auto clock = std::make_shared<testing::FakeClock>();
    auto* timers = new testing::FakeTimerFactory(clock);
    QObject::connect(holder.get(), &QObject::destroyed, [timers] { delete timers; });
    for (const int seconds : {125, 59}) {
        column->addWidget(new NextRetryTimer(
            clock->now().addSeconds(seconds), [] {}, clock, *timers, holder.get()));
    }
    column->addStretch(1);
    return holder;
});

}  // namespace vault_screenshots
}  // namespace
}  // namespace kelvaro
