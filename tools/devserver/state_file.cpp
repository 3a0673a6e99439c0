/*
 * Keeps the fake personal server's state in a JSON file. load is meant to run once before requests
 * are served, and handle then rewrites the whole file after each request, including those that
 * change nothing.
 */
#include "state_file.h"

#include "foundation/json_io.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>

using namespace kelvaro;
using namespace kelvaro::testing;

bool PersistedPersonalServer::load(QString* error) {
    QFile file(_path);
    // A missing file is a normal first start: the server stays empty and the first request creates
    // the file.
    if (!file.exists()) return true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot open the state file");
        return false;
    }
    const QByteArray text = file.readAll();
    try {
        _server->loadState(json::asObject(json::parse(std::string_view(text.constData(), std::size_t(text.size())))));
    } catch (const JsonFormatError& e) {
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

FakeResponse PersistedPersonalServer::handle(const FakeRequest& request) {
    FakeResponse response = _server->handle(request);
    // Saved before the answer is returned, so a client that has its answer can expect the change
    // to survive a restart.
    _save();
    return response;
}

void PersistedPersonalServer::_save() {
    const std::string text = json::write(_server->saveState());
    QSaveFile file(_path);
    // QSaveFile writes to a temporary file and replaces the real one at commit. If any step fails,
    // the rest are skipped and the previous state file remains. Permissions are set before the
    // commit, so the new file is never in place with wider ones.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size()) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !file.commit())
        std::fprintf(stderr, "kelvaro_devserver: the state file cannot be written\n");
}
