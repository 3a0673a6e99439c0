#pragma once
// The plain-text log of the program's own activity: one file a day ("v6-local-yyyy-MM-dd.log"),
// the last seven calendar days kept. Writing never fails its caller: a log that cannot be
// written must not turn a breadcrumb into a failure.

#include "foundation/clock.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

class QFile;

namespace kelvaro {

class KelvaroFiles;

class LocalLogger {
public:
    LocalLogger(std::shared_ptr<KelvaroFiles> files, std::shared_ptr<const Clock> clock);
    ~LocalLogger();
    LocalLogger(const LocalLogger&) = delete;
    LocalLogger& operator=(const LocalLogger&) = delete;

    // The app version shown on every line; "null" until it is set.
    void setAppVersion(std::optional<QString> version);

    // Appends "<version> - HH:mm:ss.zzz - <message>\n" to today's file and flushes it, every
    // address in the message without its user-info and query. The first line of a day closes
    // the previous day's file and prunes the old ones.
    void write(const QString& message) noexcept;

    // Every ".log" file of the files directory, newest name first, each under a header.
    // Throws when the directory cannot be listed or a file cannot be read.
    QString getLogs();

    // The number in decimal, left-filled with "0" to the length.
    static QString toFixedLengthString(std::int64_t number, int length);

private:
    QFile* _sinkFor(const QString& day);
    void _cleanPreviousFiles(const DateTime& now) noexcept;

    std::shared_ptr<KelvaroFiles> _files;
    std::shared_ptr<const Clock> _clock;
    std::mutex _mutex;
    std::optional<QString> _appVersion;
    QString _openDay;
    std::unique_ptr<QFile> _sink;
};

}  // namespace kelvaro
