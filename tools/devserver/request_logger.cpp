#include "request_logger.h"

#include <cstdio>

kelvaro::testing::FakeResponse RequestLogger::handle(const kelvaro::testing::FakeRequest& request) {
    auto response = _server->handle(request);
    std::printf("%s %s /%s -> %d\n", qPrintable(_name), qPrintable(request.method), qPrintable(request.endpoint),
                response.status);
    std::fflush(stdout);
    return response;
}
