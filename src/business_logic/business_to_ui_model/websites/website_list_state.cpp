/*
 * Publishes the website suggestions for the current vault: the built-in list at once for a
 * personal vault, a fetched one for a pro vault. Calls share a counter, which decides whether a
 * fetched list may still be published.
 */
#include "business_logic/business_to_ui_model/websites/website_list_state.h"

#include "foundation/report_to.h"

#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kelvaro {

WebsiteListState::WebsiteListState(StateRoots& roots, std::shared_ptr<VaultServices> services,
                                   std::shared_ptr<ErrorReporter> reporter)
    : websiteListState(std::make_shared<const std::vector<WebsiteConfig>>()),
      _roots(roots),
      _services(std::move(services)),
      _reporter(std::move(reporter)) {
    if (!_reporter) throw std::invalid_argument("WebsiteListState: no reporter");
}

QCoro::Task<void> WebsiteListState::initWWebsiteList() {
    const auto vault = _roots.currentVault.value();
    if (!vault) co_return;
    // Taken before the personal branch too, so that opening a personal vault outdates a company
    // list still being fetched.
    const auto init = ++_latestInit;
    if (!vault->isPro) {
        websiteListState.setValue(persoWebsites());
        co_return;
    }
    std::exception_ptr failure;
    try {
        auto websites = co_await _services->getUrlList(vault->index);
        // If call 2 began while call 1 was waiting, the counter is 2 and call 1 drops its list.
        if (init == _latestInit)
            websiteListState.setValue(std::make_shared<const std::vector<WebsiteConfig>>(std::move(websites)));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) reportTo(*_reporter, QStringLiteral("initWebsiteList"), failure);
}

}  // namespace kelvaro
