#pragma once
// The plain-text log of the program's own activity: one file a day ("v6-local-yyyy-MM-dd.log"),
// the last seven calendar days kept. Writing never fails its caller: a log that cannot be
// written must not turn a breadcrumb into a failure.
//
// Others can make the program log (a local client knocking on the browser bridge thousands of
// times a second), so the log is bounded: the same line, by its first line, is written a few
// times a minute and then counted, with a line that says how many were left out; and a day's
// file stops growing at a size cap, with a line that says so.

#include "foundation/clock.h"

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

class QFile;

namespace kelvaro {

class KelvaroFiles;

// The number in decimal, left-filled with "0" to the length.
QString toFixedLengthString(std::int64_t number, int length);

struct LocalLogLimits {
    // Lines of one first line written within a minute; those beyond are counted.
    int sameLinesPerMinute = 30;
    // Where a day's file stops growing.
    std::int64_t maxDayFileBytes = 4 << 20;
};

class LocalLogger {
public:
    using Limits = LocalLogLimits;

    LocalLogger(std::shared_ptr<KelvaroFiles> files, std::shared_ptr<const Clock> clock, Limits limits = {});
    ~LocalLogger();
    LocalLogger(const LocalLogger&) = delete;
    LocalLogger& operator=(const LocalLogger&) = delete;

    // The app version shown on every line; "null" until it is set.
    void setAppVersion(std::optional<QString> version);

    // Appends "<version> - HH:mm:ss.zzz - <message>\n" to today's file and flushes it, every
    // address in the message without its user-info and query. The first line of a day closes
    // the previous day's file and prunes the old ones.
    void write(const QString& message) noexcept;

    // Every ".log" file of the files directory, newest name first, each under a header, read
    // on a worker. Throws when the directory cannot be listed or a file cannot be read.
    QCoro::Task<QString> getLogs();

private:
    // One first line's count in its current minute.
    struct Repeats {
        std::int64_t windowStart = 0;  // clock microseconds
        int written = 0;
        std::int64_t leftOut = 0;
    };

    // False when the line is one too many of its kind this minute.
    bool _admit(const QString& message, std::int64_t nowMicros);
    // Says how many lines of each finished minute were left out.
    void _tellLeftOut(const DateTime& now, bool all);
    void _append(const DateTime& now, const QString& message);
    QFile* _sinkFor(const QString& day);
    void _cleanPreviousFiles(const DateTime& now) noexcept;

    std::shared_ptr<KelvaroFiles> _files;
    std::shared_ptr<const Clock> _clock;
    Limits _limits;
    std::mutex _mutex;
    std::optional<QString> _appVersion;
    QString _openDay;
    std::unique_ptr<QFile> _sink;
    std::int64_t _dayBytes = 0;
    bool _dayFull = false;
    QHash<QString, Repeats> _repeats;
    std::int64_t _lastSweep = 0;
};

}  // namespace kelvaro
