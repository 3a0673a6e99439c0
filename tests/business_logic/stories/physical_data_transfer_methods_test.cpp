// One-time physical transfers between two devices over the fake personal server: the code the
// user carries, what reaches the server of it, and the transfer's single use.
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/pairing_test_support.h"
#include "foundation/json_io.h"

#include <boost/json.hpp>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// A vault on the sender makes a transfer code, and the receiver opens it through its own
// physicalTransfers object; both devices share one simulated network, whose recorded requests show
// what the server learned. A code is a server id and two halves joined by dashes: the id and first
// half find the data, the second half is needed to decrypt it. The receiver keeps fetched data
// until it has been opened, so the order of the checks within a test matters.
constexpr auto kRecovery = PhysicalDataTransferType::dataRecovery;

// The network is declared first because both devices are built on it, and members are destroyed in
// reverse order, so it also outlives them and the vault.
struct TransferFixture : ::testing::Test {
    SimulatedNetwork network;
    SimulatedDevice sender{network, "laptop"};
    SimulatedDevice receiver{network, "phone"};
    std::shared_ptr<PersoVaultOrchestrator> vault = newVault(sender);

    QString send(const QString& text) {
        return runTask(vault->pairing()._generatePhysicalDataTransferDTO(text, kRecovery)).physicalTransferCodes;
    }
    // Hands back the task without waiting for it, so that a test can give it to runTask for the
    // text or to failureClass for the name of the error.
    QCoro::Task<QString> check(const QString& code) {
        return receiver.env->physicalTransfers->checkPhysicalDataTransferCode(code, kRecovery);
    }
    // Counts since the fixture was built, over both devices, as they share the transport.
    int fetches() { return int(network.transport.exchangesTo("getEncryptedDataForOneTimeSync").size()); }
};

}  // namespace

TEST_F(TransferFixture, TheCodeHoldsTheServerIdAndTwoHalvesOfEightCharacters) {
    const PhysicalDataTransferDTO transfer =
        runTask(vault->pairing()._generatePhysicalDataTransferDTO("payload", kRecovery));
    const QStringList parts = transfer.physicalTransferCodes.split('-');
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(network.transport.exchangesTo("sendEncryptedDataForOneTimeSync").size(), 1u);
    const FakeRequest sent = network.transport.exchangesTo("sendEncryptedDataForOneTimeSync")[0].request;
    EXPECT_EQ(json::readString(sent.jsonBody(), "syncCode"), parts[1]);
    EXPECT_FALSE(sent.body.contains(parts[2])) << "the second half never leaves the device";
    // Letters and digits only: a dash inside a half would make the split give more than three
    // parts.
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9]{8}$").match(parts[1]).hasMatch());
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9]{8}$").match(parts[2]).hasMatch());
    EXPECT_EQ(runTask(check(transfer.physicalTransferCodes)), "payload");
}

TEST_F(TransferFixture, ATransferIsFetchedOnceAndAWrongSecondHalfCanBeCorrected) {
    const QString code = send("the data");
    const QStringList parts = code.split('-');
    QString wrongB = parts[2];
    // Always changes the character: x becomes y, and anything else becomes x. The code keeps its
    // valid form, so it fails at the decryption and not at the format check.
    wrongB[0] = wrongB[0] == 'x' ? 'y' : 'x';

    EXPECT_EQ(failureClass(check(parts[0] + '-' + parts[1] + '-' + wrongB)), "DecryptionException");
    // This one fetch used up the server's copy, so a correction can only work from what the
    // receiver kept.
    EXPECT_EQ(fetches(), 1);
    EXPECT_EQ(runTask(check(code)), "the data");
    EXPECT_EQ(fetches(), 1) << "the second try reads the fetched data again";

    // Once opened it is forgotten: the same code asks the server, which gives the data only once.
    EXPECT_EQ(failureClass(check(code)), "PhysicalTransferAlreadyConsumed");
    EXPECT_EQ(fetches(), 2);
    EXPECT_EQ(runTask(receiver.env->physicalTransfers->getPhysicalDataTransferStatus(code)),
              PhysicalDataTransferStatus::complete);
}

TEST_F(TransferFixture, ExpiredAndCancelledTransfersAreRefused) {
    const QString expiring = send("late");
    // Moves the simulated clock, so the transfer ages without any waiting.
    network.clock->advance(std::chrono::minutes(16));
    EXPECT_EQ(runTask(receiver.env->physicalTransfers->getPhysicalDataTransferStatus(expiring)),
              PhysicalDataTransferStatus::expired);
    EXPECT_EQ(failureClass(check(expiring)), "PhysicalTransferExpired");

    // Sent after the clock was moved, so its age counts from the new time and it is still pending.
    const QString cancelled = send("withdrawn");
    EXPECT_EQ(runTask(sender.env->physicalTransfers->getPhysicalDataTransferStatus(cancelled)),
              PhysicalDataTransferStatus::pending);
    runTask(sender.env->physicalTransfers->cancelPhysicalDataTransfer(cancelled));
    // A cancelled transfer is refused as an unknown id, unlike an expired one, which has an error
    // of its own.
    EXPECT_EQ(failureClass(check(cancelled)), "PhysicalTransferBadId");

    // The status and the cancellation send the id and the first half only.
    const QStringList parts = cancelled.split('-');
    for (const char* endpoint : {"getOneTimeSyncStatus", "cancelOneTimeSync"}) {
        SCOPED_TRACE(endpoint);
        const auto exchanges = network.transport.exchangesTo(endpoint);
        ASSERT_FALSE(exchanges.empty());
        // The status endpoint was also asked about the expired code earlier, so the last exchange
        // is the one for the cancelled code.
        const auto& last = exchanges.back().request;
        const auto body = last.jsonBody();
        EXPECT_EQ(json::readString(body, "syncId"), parts[0]);
        EXPECT_EQ(json::readString(body, "syncCode"), parts[1]);
        EXPECT_FALSE(last.body.contains(parts[2]));
    }
}

TEST_F(TransferFixture, AMalformedCodeIsAFormatErrorAndReachesNoServer) {
    // Creating the fixture's vault has already sent requests; without this the final check would
    // find them.
    network.transport.clearExchanges();
    // A valid code splits into exactly three parts, none empty. These give one, two or four parts,
    // or three with an empty one: "transfer1--abcdefgh" has an empty middle.
    const QStringList codes{"",
                            "transfer1",
                            "transfer1-abcdefgh",
                            "transfer1--abcdefgh",
                            "-abcdefgh-abcdefgh",
                            "transfer1-abcdefgh-",
                            "transfer1-abcdefgh-abcdefgh-more"};
    auto& transfers = *receiver.env->physicalTransfers;
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_THROW(runTask(transfers.checkPhysicalDataTransferCode(code, kRecovery)),
                     PhysicalTransferCodeFormatError);
        EXPECT_THROW(runTask(transfers.getPhysicalDataTransferStatus(code)), PhysicalTransferCodeFormatError);
        EXPECT_THROW(runTask(transfers.cancelPhysicalDataTransfer(code)), PhysicalTransferCodeFormatError);
    }
    // Seven codes through three calls make 21 refusals, all decided on the device before any
    // request.
    EXPECT_TRUE(network.transport.exchanges().empty());
}
