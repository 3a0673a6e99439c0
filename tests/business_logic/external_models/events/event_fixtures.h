#pragma once
// One JSON object per event kind, as a peer writes it (compact, keys in field order).

#include "foundation/json_io.h"
#include "support/test_paths.h"

#include <QFile>

#include <string>
#include <vector>

namespace kelvaro::testing {

inline std::vector<std::string> eventFixtureLines() {
    QFile file(besideTestProgram(KELVARO_TEST_DATA_DIR "/events_fixtures.jsonl"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    std::vector<std::string> lines;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty()) lines.push_back(line.toStdString());
    return lines;
}

inline std::string bytesOf(const boost::json::object& object) {
    return json::write(boost::json::value(object));
}

inline boost::json::object objectOf(const std::string& text) {
    return json::parse(text).as_object();
}

}  // namespace kelvaro::testing
