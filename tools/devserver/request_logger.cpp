/*
 * Wraps another server: the request is handled first, because the logged line ends with the
 * answer's status, and the answer is returned unchanged.
 */
#include "request_logger.h"

#include <cstdio>

kelvaro::testing::FakeResponse RequestLogger::handle(const kelvaro::testing::FakeRequest& request) {
    auto response = _server->handle(request);
    QString path = request.url.path(QUrl::FullyEncoded);
    if (path.size() > kLoggedPathLength) path = path.left(kLoggedPathLength) + QStringLiteral("…");
    std::printf("%s %s %s -> %d\n", qPrintable(_name), qPrintable(request.method), qPrintable(path), response.status);
    std::fflush(stdout);
    return response;
}
