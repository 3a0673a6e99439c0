/*
 * Follows one pairing code request from the ready state through loading to its outcome, with the
 * service call replaced by a fake in each test. A refused request ends in the error case and one
 * report to the device, while an exception of another kind goes on to the caller. The fake must be
 * installed before generateCode is called; its answer is either given at once or held in a
 * PendingAnswer until the test settles it.
 */
#include "business_logic/business_to_ui_model/pairing/pairing_code_state.h"

#include "../fakes/pending_answer.h"
#include "../fakes/vault_fixture.h"
#include "foundation/exceptions/exceptions.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kelvaro;
using namespace kelvaro::testing;

TEST(PairingCodeState, ReadyLoadingThenTheCode) {
    VaultFixture f;
    PendingAnswer<PhysicalDataTransferDTO> answer;
    std::vector<std::int64_t> asked;
    f.services->generateDevicePairingCode = [&](std::int64_t vaultIndex) {
        asked.push_back(vaultIndex);
        return answer.wait();
    };
    auto notifier = PairingCodeStateNotifier::ready(f.services, f.deviceReporter);
    EXPECT_TRUE(std::holds_alternative<PairingCodeReady>(notifier->value()));

    // The request starts without being awaited: loading is already set when the call returns, and
    // resolve() below carries it through to success before it returns.
    auto generating = notifier->generateCode(3);
    EXPECT_TRUE(std::holds_alternative<PairingCodeLoading>(notifier->value()));
    answer.resolve(PhysicalDataTransferDTO::fromParts(QStringLiteral("id42"), QStringLiteral("AbCd1234"),
                                                      QStringLiteral("EfGh5678"),
                                                      DateTime::local(2026, 1, 1, 0, 0, 0)));
    ASSERT_TRUE(std::holds_alternative<PairingCodeSuccess>(notifier->value()));
    EXPECT_EQ(std::get<PairingCodeSuccess>(notifier->value()).code, QStringLiteral("id42-AbCd1234-EfGh5678"));
    EXPECT_EQ(asked, std::vector<std::int64_t>{3});
}

TEST(PairingCodeState, ARefusedRequestEndsInTheErrorCaseAndADefectIsPassedOn) {
    VaultFixture f;
    std::exception_ptr failure = std::make_exception_ptr(UnexpectedApiResult(
        QStringLiteral("https://perso.example/sendEncryptedDataForOneTimeSync"), 403, QStringLiteral("Forbidden"), {}));
    f.services->generateDevicePairingCode = [&](std::int64_t) {
        return failingAnswer<PhysicalDataTransferDTO>(failure);
    };
    PairingCodeStateNotifier notifier(f.services, f.deviceReporter);
    runTask(notifier.generateCode(1));
    ASSERT_TRUE(std::holds_alternative<PairingCodeError>(notifier.value()));
    // Exception pointers are equal only when they refer to the same object, so the error case must
    // keep the very exception thrown.
    EXPECT_EQ(std::get<PairingCodeError>(notifier.value()).exception, failure);
    ASSERT_EQ(f.deviceReporter->reports.size(), 1u);
    EXPECT_EQ(f.deviceReporter->reports[0].storyName, QStringLiteral("PairingCodeState.generateCode"));
    EXPECT_TRUE(f.reporter->reports.empty());  // nothing for the process

    // The fake captured failure by reference, so this changes what its next call throws. The
    // second request leaves the error case for loading and stays there, as a defect sets no error
    // case and adds no report.
    failure = std::make_exception_ptr(std::out_of_range("defect"));
    EXPECT_THROW(runTask(notifier.generateCode(1)), std::out_of_range);
    EXPECT_TRUE(std::holds_alternative<PairingCodeLoading>(notifier.value()));
    EXPECT_EQ(f.deviceReporter->reports.size(), 1u);
}

// The pairing page may close while the request runs: a refusal that comes after is still reported to
// the device, and nothing of the gone notifier is read.
TEST(PairingCodeState, ARefusalAfterThePageClosedIsStillReported) {
    VaultFixture f;
    PendingAnswer<PhysicalDataTransferDTO> answer;
    f.services->generateDevicePairingCode = [&](std::int64_t) { return answer.wait(); };
    auto notifier = PairingCodeStateNotifier::ready(f.services, f.deviceReporter);
    auto generating = notifier->generateCode(2);
    // Held weakly, so that the check at the end can tell whether the finished request has let go
    // of the services.
    const std::weak_ptr<VaultServices> services = f.services;
    notifier.reset();
    f.services.reset();  // the request's owner is held by the request alone now
    answer.fail(std::make_exception_ptr(UnexpectedApiResult(
        QStringLiteral("https://perso.example/sendEncryptedDataForOneTimeSync"), 403, QStringLiteral("Forbidden"), {})));
    // Completes without throwing: the refusal is dealt with inside the request even though its
    // notifier is gone.
    runTask(std::move(generating));
    ASSERT_EQ(f.deviceReporter->reports.size(), 1u);
    EXPECT_EQ(f.deviceReporter->reports[0].storyName, QStringLiteral("PairingCodeState.generateCode"));
    EXPECT_TRUE(services.expired());
}
