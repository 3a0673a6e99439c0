// A server that lets a request run out of time is taken as silent, while the device stays
// online, until it answers again; nothing is then waited for on it.
#include "business_logic/business_state/connectivity/kelvaro_connectivity.h"

#include "business_logic/platform_and_web_services/transport/request_outcomes.h"
#include "foundation/exceptions/exceptions.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity_source.h"
#include "support/recording_error_reporter.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

using namespace kelvaro;
using namespace std::chrono_literals;
using kelvaro::testing::FakeConnectivitySource;
using kelvaro::testing::FakeTimerFactory;
using kelvaro::testing::ScopedRecordingReporter;

namespace server_silence {
namespace {

using R = ConnectivityResult;

// kCompany has a path and no port, kCompanyRoot is the bare origin with port 443 written out.
// Expecting probes at kCompanyRoot after requests to kCompany checks that silence is kept by
// origin, not by endpoint.
const QUrl kCompany(QStringLiteral("https://pro.company.test/api2/update-vault-data"));
const QUrl kCompanyRoot(QStringLiteral("https://pro.company.test:443"));
const QUrl kPersonal(QStringLiteral("https://api.kelvaro.test/api/get-perso-vault-events"));

QCoro::Task<void> finishedTask() {
    co_return;
}

// The text plays no part in measuring the wait: the same exception is used below after 50 ms,
// where it must not silence the server.
std::exception_ptr noAnswer() {
    return std::make_exception_ptr(HttpTransportException(QStringLiteral("POST"), kCompany.toString(),
                                                          QStringLiteral("The request timed out after 30 seconds")));
}

// The connectivity and the probe recorder share one fake clock, so a wait, a probe's due time and
// its recorded time can be compared. The connectivity comes after the fields its callbacks use,
// which must outlive it, and those callbacks hold this, so a Device must stay where it was built.
struct Device {
    ScopedRecordingReporter reporter;
    std::shared_ptr<FakeTimerFactory> timers = std::make_shared<FakeTimerFactory>();
    std::shared_ptr<FakeConnectivitySource> source = std::make_shared<FakeConnectivitySource>();
    std::deque<bool> probeAnswers;  // false once they run out
    std::vector<std::pair<std::chrono::milliseconds, QUrl>> probes;
    int restores = 0;
    KelvaroConnectivity connectivity{source, reporter.reporter,
                                     [this] {
                                         ++restores;
                                         return finishedTask();
                                     },
                                     timers, [this](QUrl origin) { return probe(std::move(origin)); }};

    // The origin is taken by value so that the coroutine owns it. With no answers left the probe
    // reports false, so a test that sets none keeps the server silent however far the clock moves.
    QCoro::Task<bool> probe(QUrl origin) {
        probes.emplace_back(timers->elapsed(), std::move(origin));
        bool answered = false;
        if (!probeAnswers.empty()) {
            answered = probeAnswers.front();
            probeAnswers.pop_front();
        }
        co_return answered;
    }

    // A request to the company that fails as given after that wait.
    void request(std::chrono::milliseconds wait, std::exception_ptr failure) {
        // The watch must be taken before the clock moves, since the wait is the fake time between
        // it and the failure.
        auto watch = connectivity.watch(kCompany);
        timers->advance(wait);
        watch.failed(failure);
    }
};

TEST(ServerSilence, OnlyAFailureWithoutAnswerAfterALongWaitSilencesThatServer) {
    // Both conditions are needed: a transport failure and a long wait, with ten seconds already
    // long enough. TimeOutAPIException stands for an answer from the server despite its name, and
    // a null failure must be accepted and change nothing.
    const struct {
        const char* what;
        std::chrono::milliseconds wait;
        std::exception_ptr failure;
        bool silent;
    } cases[] = {
        {"no answer after its time limit", 30s, noAnswer(), true},
        {"no answer after ten seconds", 10s, noAnswer(), true},
        {"a refused connection, at once", 50ms, noAnswer(), false},
        {"an answer refusing it, after a long wait", 30s, std::make_exception_ptr(TimeOutAPIException()), false},
        {"a failure on this side", 30s, std::make_exception_ptr(std::runtime_error("decoding")), false},
        {"no failure", 30s, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new Device for each case, so that one case's silence cannot reach the next.
        Device d;
        d.request(c.wait, c.failure);
        EXPECT_EQ(d.connectivity.reaches(kCompany), !c.silent);
        EXPECT_EQ(d.connectivity.knownSilent(kCompanyRoot), c.silent);  // the whole server, any endpoint
        EXPECT_TRUE(d.connectivity.reaches(kPersonal));
        EXPECT_TRUE(d.connectivity.value());  // the device itself stays online
    }
}

TEST(ServerSilence, ASilentServerIsRefusedAtOnceUntilItAnswersAgainAndThenWhatWaitedGoes) {
    Device d;
    d.request(30s, noAnswer());
    try {
        d.connectivity.ensureReaches(kCompany);
        ADD_FAILURE() << "a silent server is reached";
    } catch (const HttpTransportException& e) {
        // No method was passed to ensureReaches, so POST is its default.
        EXPECT_EQ(e.method, QStringLiteral("POST"));
        EXPECT_EQ(e.error, QStringLiteral("Not sent: the server did not answer the last request in time"));
    }

    // Probes from 30 s on, doubling; the third is answered.
    d.probeAnswers = {false, false, true};
    // The server fell silent at 30 s on the fake clock, so the probes come at 60 s, 120 s and 240
    // s. This step stops at 59 s, just short of the first, and the next one runs past them all.
    d.timers->advance(29s);
    EXPECT_TRUE(d.probes.empty());
    d.timers->advance(10min);
    ASSERT_EQ(d.probes.size(), 3u);
    EXPECT_EQ(d.probes[1].first - d.probes[0].first, 60s);
    EXPECT_EQ(d.probes[0].second, kCompanyRoot);
    EXPECT_TRUE(d.connectivity.reaches(kCompany));
    // The restore work runs although the device never went offline: a silent server's answer
    // counts as a return too.
    EXPECT_EQ(d.restores, 1);  // the queued changes go
    d.timers->advance(1h);
    EXPECT_EQ(d.probes.size(), 3u);

    // Silent again: any answer of that server, to any request, ends it before a probe does.
    d.request(30s, noAnswer());
    // Neither another server's answer nor a further failure of the silent one ends the silence; it
    // takes an answer from the same origin.
    RequestOutcomes::instance().notify({RequestOutcomes::originOf(kPersonal), true});
    EXPECT_FALSE(d.connectivity.reaches(kCompany));
    RequestOutcomes::instance().notify({RequestOutcomes::originOf(kCompany), false});
    EXPECT_FALSE(d.connectivity.reaches(kCompany));
    RequestOutcomes::instance().notify({RequestOutcomes::originOf(kCompany), true});
    EXPECT_TRUE(d.connectivity.reaches(kCompany));
    EXPECT_EQ(d.restores, 2);
    // The answer also drops the pending probe. Left armed it would have fired within this hour and
    // raised the count above 3.
    d.timers->advance(1h);
    EXPECT_EQ(d.probes.size(), 3u);
    EXPECT_TRUE(d.reporter->logs.contains(QStringLiteral("connectivity: a silent server answers again")));
}

TEST(ServerSilence, OfflineEveryServerIsOutOfReachAndTheNetworksReturnTriesThemAllAgain) {
    Device d;
    d.request(30s, noAnswer());
    // Being offline outranks what is known of each server: kPersonal never failed, yet it is out
    // of reach.
    d.source->send({R::none});
    EXPECT_FALSE(d.connectivity.reaches(kPersonal));
    try {
        d.connectivity.ensureReaches(kPersonal, QStringLiteral("GET"));
        ADD_FAILURE() << "a server is reached offline";
    } catch (const HttpTransportException& e) {
        EXPECT_EQ(e.method, QStringLiteral("GET"));
        EXPECT_EQ(e.error, QStringLiteral("Not sent: the device is offline"));
    }
    // A request that ran out of time while offline tells nothing more.
    d.request(30s, noAnswer());

    // The network's return clears the company's silence without waiting for a probe, and restores
    // once, not once more for the silent server.
    d.source->send({R::wifi});
    EXPECT_TRUE(d.connectivity.reaches(kCompany));
    EXPECT_EQ(d.restores, 1);
    d.timers->advance(1h);
    // The request made while offline moved the clock 30 s, enough for the first silence's probe to
    // fall due, so an empty list also shows that no probe is sent while offline.
    EXPECT_TRUE(d.probes.empty());  // nothing left to probe
}

}  // namespace
}  // namespace server_silence
