/*
 * Checks three small pieces of state: when the offline banner shows, a flavor value that can be
 * written once, and how the emergency banner reacts to a fetch and to a toggle. The two banner
 * tests run tables of independent rows, while the flavor test is one sequence in which order
 * matters.
 */
#include "business_logic/business_state/flags/app_flavor.h"
#include "business_logic/business_state/flags/emergency_message_banner_state.h"
#include "business_logic/business_state/flags/pro_cache_mode.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kelvaro;

TEST(OfflineBanner, ShowsForAProVaultThatIsOfflineOrRunsFromItsCache) {
    const CurrentVault pro{3, true};
    const CurrentVault perso{1, false};
    const struct {
        std::optional<CurrentVault> vault;
        bool online;
        bool cacheMode;
        bool shown;
    } cases[] = {
        {pro, false, false, true},          {pro, true, true, true},      {pro, false, true, true},
        {pro, true, false, false},          {perso, false, false, false}, {perso, false, true, false},
        {std::nullopt, false, true, false},
    };
    // The cache flag counts even when online: a pro vault with online and cacheMode both true
    // still shows the banner.
    for (const auto& c : cases)
        EXPECT_EQ(isOfflineBannerShown(c.vault, c.online, c.cacheMode), c.shown)
            << (c.vault ? c.vault->toString().toStdString() : "none") << " online " << c.online << " cache "
            << c.cacheMode;
}

TEST(AppFlavor, IsWrittenOnceAndNotReadBeforehand) {
    AppFlavorValue flavor;
    EXPECT_THROW(flavor.get(), std::logic_error);
    flavor.set(AppFlavor::prod);
    EXPECT_EQ(flavor.get(), AppFlavor::prod);
    // The refused write must leave the first value in place, so the read after it still gives
    // prod.
    EXPECT_THROW(flavor.set(AppFlavor::dev), std::logic_error);
    EXPECT_EQ(flavor.get(), AppFlavor::prod);
}

namespace {
EmergencyMessage message(const QString& text) {
    EmergencyMessage m;
    // Both languages carry the same text, so two messages differ exactly when their text does.
    m.texts = {{QStringLiteral("fr"), text}, {QStringLiteral("en"), text}};
    return m;
}
}  // namespace

TEST(EmergencyMessageBanner, FetchesAndToggle) {
    const auto m1 = message(QStringLiteral("one"));
    const auto m2 = message(QStringLiteral("two"));
    using S = EmergencyMessageBannerState;
    const struct {
        const char* name;
        S before;
        std::optional<EmergencyMessage> fetched;
        S after;
    } cases[] = {
        {"a first message shows", S{}, m1, S{true, m1}},
        {"the same message hidden by the user stays hidden", S{false, m1}, m1, S{false, m1}},
        {"the same message shown stays shown", S{true, m1}, m1, S{true, m1}},
        {"another message shows again", S{false, m1}, m2, S{true, m2}},
        {"no message to show hides and forgets", S{true, m1}, std::nullopt, S{}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.before.afterFetch(c.fetched), c.after) << c.name;

    // Toggling flips the visibility and keeps the message, which a later fetch needs to recognise
    // it as already hidden.
    EXPECT_EQ((S{true, m1}.toggled()), (S{false, m1}));
    EXPECT_EQ((S{false, m1}.toggled()), (S{true, m1}));
}
