// Two devices in one process call the same broken server, one after the other: what the
// transport and the clients report and log (breadcrumbs, and the lines written straight to the
// local log) lands on the device that sent the request, never on the other one, and never on the
// reporter installed for the process.
#include "business_logic/platform_and_web_services/connector_api/connector_api.h"
#include "business_logic/platform_and_web_services/perso_api/api_test_support.h"
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"

#include <gmock/gmock.h>

namespace kelvaro {
namespace {

using ::testing::IsEmpty;
using testing::RecordingErrorReporter;
using testing::runTask;

// Whatever the operation gives or throws: only its reports and logs are looked at.
template <class T>
void ignoringOutcome(QCoro::Task<T> task) {
    // Several of the scripted answers make the client throw, which must not end the test before
    // the reports are compared.
    try {
        runTask(std::move(task));
    } catch (...) {
    }
}

// Keeps the order and any duplicates, so comparing the list also checks how many reports were
// made.
QStringList tagsOf(const RecordingErrorReporter& reporter) {
    QStringList tags;
    for (const auto& report : reporter.reports) tags << report.storyName;
    return tags;
}

// Adds nothing to its base, which supplies the scripted server and the reporter installed for the
// process; it only gives the suite its name.
class ReportsPerDeviceTest : public testing::ScriptedServerTest {};

TEST_F(ReportsPerDeviceTest, TheDeviceThatSendsTheRequestGetsTheReport) {
    using Call = std::function<void(const std::shared_ptr<ErrorReporter>& device)>;
    // Each row takes the device as a parameter, so the same call can be made for two devices in
    // turn. The local lines are compared by their beginnings, because an exception's own text
    // follows. An empty list means that no line may be written at all.
    const struct {
        const char* name;
        int status;
        QString body;
        Call call;
        QStringList tags;
        bool logsTheRequest;
        QStringList localLines;  // their beginnings
    } cases[] = {
        {"personal server client, broken server",
         500,
         "{}",
         [](const auto& device) {
             ignoringOutcome(KelvaroApi("6.1.0", device, "https://perso.test/api").getVaultSyncID("auth"));
         },
         {"postForJson"},
         true,
         {"POST https://perso.test/api2/create-perso-vault -> error ServerInternalErrorException: "}},
        {"pro server configuration, HTML page",
         200,
         "<!DOCTYPE html><p>down</p>",
         [](const auto& device) { ignoringOutcome(KelvaroProApi::getProConfig("https://perso.test", device)); },
         {"postForJson"},
         true,
         {"POST https://perso.test/api2/bank-config -> error ServerInternalErrorException: "}},
        {"partner button configuration, broken server",
         502,
         "{}",
         [](const auto& device) {
             // This call leaves two local lines, first the status 502 and then the error made from
             // it, but no breadcrumb.
             ignoringOutcome(connector_api::getConnectorButtonConfig("https://perso.test/partner", "b1", device));
         },
         {"getForJSON"},
         false,
         {"GET https://perso.test/partner/button-config -> 502",
          "GET https://perso.test/partner/button-config -> error ServerInternalErrorException: "}},
        {"partner account deletion, unreadable answer",
         200,
         "{}",
         [](const auto& device) {
             // The status is 200, so the request itself succeeds and writes no local line. The
             // client fails on the content and reports under its own name, not under that of the
             // request.
             ignoringOutcome(connector_api::deleteAccountAndData("https://perso.test/partner", "u1", "pw", device));
         },
         {"connector_api.deleteAccountAndData"},
         true,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays in force for both calls below, so the two devices meet the same failure.
        answer(c.status, c.body);
        // New recorders for each case, so the expected counts are those of a single call.
        const auto first = std::make_shared<RecordingErrorReporter>();
        const auto second = std::make_shared<RecordingErrorReporter>();
        // This reporter lives as long as the test and is shared by all rows, so it is emptied
        // before each one.
        reporter->reports.clear();
        reporter->logs.clear();

        c.call(first);
        EXPECT_EQ(tagsOf(*first), c.tags);
        EXPECT_EQ(first->logs.size(), c.logsTheRequest ? 1u : 0u);
        // Has to stop the test on a mismatch, since the loop below indexes both lists with the
        // same k.
        ASSERT_EQ(first->localLines.size(), c.localLines.size());
        for (qsizetype k = 0; k < c.localLines.size(); ++k)
            EXPECT_TRUE(first->localLines[k].startsWith(c.localLines[k])) << first->localLines[k].toStdString();
        // The second device exists already but has sent nothing, so anything found here was
        // delivered to the wrong one.
        EXPECT_THAT(second->reports, IsEmpty());
        EXPECT_THAT(second->logs, IsEmpty());
        EXPECT_THAT(second->localLines, IsEmpty());

        // Repeats the call for the other device. The first one's tags must be unchanged
        // afterwards: a reporter remembered from the first call would give it a second report and
        // leave this one without any.
        c.call(second);
        EXPECT_EQ(tagsOf(*first), c.tags);
        EXPECT_EQ(tagsOf(*second), c.tags);
        EXPECT_EQ(second->logs.size(), c.logsTheRequest ? 1u : 0u);
        EXPECT_EQ(second->localLines.size(), c.localLines.size());

        // Catches code that falls back on the process's reporter although a device was passed in.
        EXPECT_THAT(reporter->reports, IsEmpty());
        EXPECT_THAT(reporter->logs, IsEmpty());
        EXPECT_THAT(reporter->localLines, IsEmpty());
    }
}

}  // namespace
}  // namespace kelvaro
