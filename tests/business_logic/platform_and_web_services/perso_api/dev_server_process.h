#pragma once
// The development server program, run for one test on a free port of 127.0.0.1, with what it
// prints at start read back: its origin, the pro server's URL and the company user.

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "support/test_paths.h"

namespace kelvaro::testing {

class DevServerProcess {
public:
    DevServerProcess() = default;
    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;
    ~DevServerProcess() {
        if (_process.state() == QProcess::NotRunning) return;
        _process.terminate();
        _process.waitForFinished(10000);
    }

    // False, with the failure recorded, when the program does not start or greet.
    bool start(QStringList arguments = {QStringLiteral("--port"), QStringLiteral("0")}) {
        if (!launch(std::move(arguments))) {
            ADD_FAILURE() << "kelvaro_devserver did not start: " << _process.errorString().toStdString();
            return false;
        }
        const auto greeting =
            awaitLine(QRegularExpression(R"(^kelvaro_devserver listening on (http://127\.0\.0\.1:\d+)$)"));
        const auto pro = awaitLine(QRegularExpression(R"(^pro server: (\S+) \(company user: (\S+)\)$)"));
        if (!greeting || !pro) {
            ADD_FAILURE() << "kelvaro_devserver did not print its addresses";
            return false;
        }
        _origin = greeting->captured(1);
        _proUrl = pro->captured(1);
        _companyUser = pro->captured(2);
        return true;
    }

    // Only runs the program.
    bool launch(QStringList arguments) {
        _process.start(besideTestProgram(KELVARO_DEVSERVER_PROGRAM), arguments);
        return _process.waitForStarted(10000);
    }

    const QString& origin() const { return _origin; }
    // Its exit code once it has ended by itself (none while it runs, or when it was killed).
    std::optional<int> exitCode() {
        if (_process.state() != QProcess::NotRunning && !_process.waitForFinished(10000)) return std::nullopt;
        if (_process.exitStatus() != QProcess::NormalExit) return std::nullopt;
        return _process.exitCode();
    }

    // Posts a test hook ("personal/drop-next-answer", "pro/authorize-device", ...) with a JSON
    // body and waits for its answer; gives the HTTP status.
    int postHook(const QString& hook, const QByteArray& body) const { return postHookForAnswer(hook, body).status; }
    struct HookAnswer {
        int status = 0;
        QByteArray body;
    };
    // The same, with the answer's body ("server/resume" tells what it held).
    HookAnswer postHookForAnswer(const QString& hook, const QByteArray& body) const {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(_origin + QStringLiteral("/test-hooks/") + hook));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply* reply = network.post(request, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        HookAnswer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
        reply->deleteLater();
        return answer;
    }
    const QString& proUrl() const { return _proUrl; }
    const QString& companyUser() const { return _companyUser; }

    // The next printed line that matches, skipping the others; none once the program stays
    // silent for 10 s.
    std::optional<QRegularExpressionMatch> awaitLine(const QRegularExpression& pattern) {
        for (;;) {
            _readPrinted();
            while (_next < _printed.size())
                if (auto match = pattern.match(_printed[_next++]); match.hasMatch()) return match;
            if (!_process.waitForReadyRead(10000)) return std::nullopt;
        }
    }

    // How many of the lines printed so far match, those awaitLine skipped included.
    int printedCount(const QRegularExpression& pattern) {
        _readPrinted();
        return int(std::count_if(_printed.cbegin(), _printed.cend(),
                                 [&](const QString& line) { return pattern.match(line).hasMatch(); }));
    }

private:
    void _readPrinted() {
        _pending += _process.readAllStandardOutput();  // what an event loop already read in
        qsizetype end;
        while ((end = _pending.indexOf('\n')) >= 0) {
            _printed << QString::fromUtf8(_pending.left(end));
            _pending.remove(0, end + 1);
        }
    }

    QProcess _process;
    QByteArray _pending;
    QStringList _printed;
    qsizetype _next = 0;  // the first printed line awaitLine has not read
    QString _origin;
    QString _proUrl;
    QString _companyUser;
};

}  // namespace kelvaro::testing
