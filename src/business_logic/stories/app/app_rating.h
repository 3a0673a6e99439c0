#pragma once
// The request to rate the program in its store: at most once per process and no more often
// than every 30 days, only for store installs whose review service is available. The
// counters live in the settings under "APP_RATING".

#include "foundation/clock.h"
#include "foundation/date_time.h"

#include <qcoro/qcorotask.h>

#include <boost/json/object.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

class AppRatingPersistor;
class DeviceIndicators;
class ErrorReporter;

struct AppRatingPrefs {
    std::int64_t nbOpenings = 0;
    DateTime lastRequestDate;
    DateTime firstCheckDate;

    // Dates as milliseconds since the epoch, rounded towards earlier times. JsonFormatError on
    // a missing or mistyped field.
    static AppRatingPrefs fromMap(const boost::json::object& json);
    boost::json::object toMap() const;
    // Nothing stored: both dates are the device identifier's creation, and the openings the
    // whole days since then.
    static AppRatingPrefs getDefault(const DateTime& deviceIdCreation, const DateTime& now);
    bool operator==(const AppRatingPrefs&) const = default;
};

class AppRating {
public:
    struct Dependencies {
        // canRateApp: the program runs as a store install (never on this platform).
        bool canRateApp = false;
        std::function<QCoro::Task<bool>()> isReviewServiceAvailable;
        std::function<QCoro::Task<void>()> openStoreListing;
        std::shared_ptr<AppRatingPersistor> persistor;
        std::shared_ptr<const Clock> clock;
        // When the device identifier was created (now when unknown).
        std::function<QCoro::Task<std::optional<DateTime>>()> deviceIdCreationDate;
        std::function<bool()> currentVaultIsPro;
        // The loader the stories show and the reporter they log and report to: the device's.
        std::shared_ptr<DeviceIndicators> indicators;
        std::shared_ptr<ErrorReporter> reporter;
    };
    // The question to the user: true (rate), false (later), none (not shown).
    using Question = std::function<QCoro::Task<std::optional<bool>>(bool isPerso)>;

    // std::invalid_argument without a reporter.
    explicit AppRating(Dependencies dependencies);

    QCoro::Task<void> storyRequestReviewOnce(Question question);
    QCoro::Task<void> storyOpenStore();

    bool mayAsk() const { return _mayAsk; }

private:
    QCoro::Task<void> _init();

    Dependencies _d;
    bool _initialised = false;
    bool _mayAsk = false;
    bool _asking = false;
};

}  // namespace kelvaro
