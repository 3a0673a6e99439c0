#pragma once
// What the client tests share: a scripted server behind the fake transport, and the outcome of
// a call as a short text ("ok", a result, or the failure's class).

#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"
#include "support/fake_transport.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kelvaro::testing {

// Ways to show a result to outcomeOf.
inline QString showText(const QString& s) {
    return s;
}
inline QString showBool(bool b) {
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// "ok" or the result's text for a success; the class name of a failure.
template <class T, class Show>
QString outcomeOf(QCoro::Task<T> task, Show show) {
    try {
        return show(runTask(std::move(task)));
    } catch (const KelvaroException& e) {
        return QString::fromLatin1(e.className());
    } catch (const JsonFormatError&) {
        return QStringLiteral("JsonFormatError");
    } catch (const std::exception& e) {
        return QStringLiteral("error: ") + QString::fromUtf8(e.what());
    }
}

inline QString outcomeOf(QCoro::Task<void> task) {
    try {
        runTask(std::move(task));
        return QStringLiteral("ok");
    } catch (const KelvaroException& e) {
        return QString::fromLatin1(e.className());
    } catch (const JsonFormatError&) {
        return QStringLiteral("JsonFormatError");
    } catch (const std::exception& e) {
        return QStringLiteral("error: ") + QString::fromUtf8(e.what());
    }
}

// A transport carrying the program's HTTP to one scripted server at https://perso.test, which
// answers every request with `reply` and keeps the requests it saw.
class ScriptedServerTest : public ::testing::Test {
protected:
    ScriptedServerTest() {
        server = std::make_shared<ScriptedServer>([this](const FakeRequest& request) {
            requests.push_back(request);
            return reply;
        });
        transport.registerServer(QUrl(QStringLiteral("https://perso.test")), server);
    }

    void answer(int status, const QString& body) { reply = FakeResponse{status, body, {}}; }

    FakeTransport transport;
    std::unique_ptr<FakeTransport::Installation> installation = transport.install();
    std::shared_ptr<ScriptedServer> server;
    FakeResponse reply;
    std::vector<FakeRequest> requests;
    ScopedRecordingReporter reporter;
};

}  // namespace kelvaro::testing
