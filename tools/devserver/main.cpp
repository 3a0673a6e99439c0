// The development server: the fake personal server, a fake company pro server and a fake
// partner, hosted on 127.0.0.1 so that the program can run end to end without the real servers
// (scripts/run-dev starts it and points the program at it). A development tool, not a product.
//
//   kelvaro_devserver [--port N] [--state FILE]     (port 8765 by default; 0 picks a free port)
//
// With a state file, the personal server's vaults, transfers and contacts are read from it at
// start and written to it after every request, so that they outlive a restart; the pro server
// and the partner always start afresh.
//
// The personal server answers at the root ("/api/...", "/api2/..."); the pro server under
// "/pro" (its URL is what the program's pro set-up is given; it is registered with the personal
// server, and one company user is ready to set up a device: the codes and tokens it "mails" are
// printed); the partner under "/partner" (registered as a partner, with the button "demo"); the
// personal server's fault hooks under "/test-hooks/personal" (fault_hooks.h), the company
// administrator's under "/test-hooks/pro" (pro_admin_hooks.h), and under "/test-hooks/server"
// (server_hooks.h) the pause that makes the whole server accept requests and never answer them,
// and the resume. The hooks are answered while the server is paused.

#include "fault_hooks.h"
#include "pro_admin_hooks.h"
#include "pro_mailbox.h"
#include "request_logger.h"
#include "server_hooks.h"
#include "state_file.h"
#include "support/fake_partner.h"
#include "support/fake_personal_server.h"
#include "support/fake_pro_server.h"
#include "support/fake_server_http_host.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <memory>

using namespace kelvaro::testing;

namespace {

const QString kCompanyUser = QStringLiteral("user@company.test");

boost::json::object demoButtonConfig() {
    boost::json::array fields;
    fields.push_back(boost::json::object{{"type", "email"}, {"key", "email"}, {"mandatory", true}});
    fields.push_back(boost::json::object{{"type", "firstname"}, {"key", "first_name"}, {"mandatory", false}});
    return {{"fields", std::move(fields)}, {"generalConfigVersion", "1"}};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvaro_devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Fake Kelvaro servers on 127.0.0.1 for development.\n"
                       "POST /test-hooks/server/pause: from then on, requests are read and never answered "
                       "(with {\"from\": \"update-vault-data\"}, from the first request to that endpoint on).\n"
                       "POST /test-hooks/server/resume: answered again; the held requests whose client still waits are "
                       "handled, the others dropped (with {\"handleAbandoned\": true}, handled too, their answers "
                       "going nowhere)."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("The port to listen on."),
                                        QStringLiteral("N"), QStringLiteral("8765"));
    parser.addOption(portOption);
    const QCommandLineOption stateOption(QStringLiteral("state"),
                                         QStringLiteral("The file where the personal server keeps its state."),
                                         QStringLiteral("FILE"));
    parser.addOption(stateOption);
    parser.process(app);

    bool valid = false;
    const uint port = parser.value(portOption).toUInt(&valid);
    if (!valid || port > 65535) {
        std::fprintf(stderr, "kelvaro_devserver: --port needs a number from 0 to 65535\n");
        return 2;
    }

    FakeServerHttpHost host;
    if (host.listenOnLoopback(quint16(port)) == 0) {
        std::fprintf(stderr, "kelvaro_devserver: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    const QString partnerUrl = host.origin() + QStringLiteral("/partner");
    const QString proUrl = host.origin() + QStringLiteral("/pro");

    auto personal = std::make_shared<FakePersonalServer>();
    personal->registerPartner(partnerUrl);
    personal->registerProServer(proUrl);
    std::shared_ptr<FakeServer> personalServer = personal;
    if (parser.isSet(stateOption)) {
        auto persisted = std::make_shared<PersistedPersonalServer>(personal, parser.value(stateOption));
        QString error;
        if (!persisted->load(&error)) {
            // Nothing is overwritten: the file stays for the developer to look at or remove.
            std::fprintf(stderr, "kelvaro_devserver: the state file cannot be read (%s)\n", qPrintable(error));
            return 1;
        }
        personalServer = persisted;
    }
    auto partner = std::make_shared<FakePartner>(partnerUrl);
    partner->setButtonConfig(QStringLiteral("demo"), demoButtonConfig());
    auto pro = std::make_shared<FakeProServer>();
    pro->settings.bankName = QStringLiteral("Dev Company");
    pro->addUser(kCompanyUser);

    host.registerServer(QStringLiteral("/"), std::make_shared<RequestLogger>(QStringLiteral("perso"), personalServer));
    // Only reachable from this machine: the host listens on 127.0.0.1.
    host.registerServer(
        QStringLiteral("/test-hooks/personal"),
        std::make_shared<RequestLogger>(QStringLiteral("hooks"), std::make_shared<PersonalServerFaultHooks>(personal)));
    host.registerServer(QStringLiteral("/pro"),
                        std::make_shared<RequestLogger>(QStringLiteral("pro"), std::make_shared<ProMailbox>(pro)));
    host.registerServer(QStringLiteral("/test-hooks/pro"),
                        std::make_shared<RequestLogger>(QStringLiteral("hooks"), std::make_shared<ProAdminHooks>(pro)));
    host.registerServer(QStringLiteral("/partner"),
                        std::make_shared<RequestLogger>(QStringLiteral("partner"), partner));
    host.registerServer(QStringLiteral("/test-hooks/server"),
                        std::make_shared<RequestLogger>(QStringLiteral("hooks"), std::make_shared<ServerHooks>(host)));

    std::printf("kelvaro_devserver listening on %s\n", qPrintable(host.origin()));
    std::printf("pro server: %s (company user: %s)\n", qPrintable(proUrl), qPrintable(kCompanyUser));
    std::fflush(stdout);
    return app.exec();
}
