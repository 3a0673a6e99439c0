/*
 * Turns messages into timestamped lines in a file per day. A write takes the mutex, closes
 * finished repeat counts about once a second, checks whether the line's kind may still be written,
 * and appends it to the current date's file. The private helpers run with that mutex held, and it
 * is not recursive, so none of them may call write or setAppVersion. Opening another day's file
 * also resets the size count and prunes old files. Collecting the logs stands apart: it lists and
 * reads the directory on a worker without the mutex.
 */
#include "business_logic/platform_and_web_services/local_log/local_logger.h"

#include "business_logic/platform_and_web_services/files/file_io.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/files/worker_io.h"
#include "foundation/redaction.h"

#include <QDate>
#include <QDebug>
#include <QFile>
#include <QSet>

#include <algorithm>

#include <unistd.h>

namespace kelvaro {

namespace {

// Compared with names as they lie on disk, so it carries the "v6-" that _sinkFor leaves out of the
// name it hands to getFile.
const QString kDayFilePrefix = QStringLiteral("v6-local-");
const QString kLegacyFileName = QStringLiteral("local.log");
constexpr int kKeptDays = 7;
constexpr std::int64_t kMinuteMicros = 60'000'000;
constexpr std::int64_t kSweepMicros = 1'000'000;
// Kinds of lines counted at once; beyond, a new kind is written without being counted.
constexpr qsizetype kMaxCountedKinds = 1024;
// What a kind is known by: the start of its first line.
constexpr qsizetype kKindLength = 200;

// Without a line break the whole message counts, cut at kKindLength: "Sync failed\nat 12" is of
// the kind "Sync failed", and two long lines that differ only after 200 characters share one
// count.
QString kindOf(const QString& message) {
    const qsizetype end = message.indexOf(QLatin1Char('\n'));
    return message.left(std::min(end < 0 ? message.size() : end, kKindLength));
}

QDate dateOf(const DateTime& t) {
    return QDate(t.year(), t.month(), t.day());
}
QString dayText(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

LocalLogger::LocalLogger(std::shared_ptr<KelvaroFiles> files, std::shared_ptr<const Clock> clock, Limits limits)
    : _files(std::move(files)), _clock(std::move(clock)), _limits(limits) {}

// Counts still open would be lost with the object, so they are all told now, finished or not.
// Nothing may leave a destructor as an exception, hence the catch.
LocalLogger::~LocalLogger() {
    try {
        std::lock_guard lock(_mutex);
        _tellLeftOut(_clock->now(), true);
    } catch (...) {
        qWarning("The local log could not be written");
    }
}

void LocalLogger::setAppVersion(std::optional<QString> version) {
    std::lock_guard lock(_mutex);
    _appVersion = std::move(version);
}

// Pads but never cuts: 7 to length 3 gives "007", 1234 stays "1234".
QString toFixedLengthString(std::int64_t number, int length) {
    return QString::number(number).rightJustified(length, QLatin1Char('0'));
}

void LocalLogger::write(const QString& message) noexcept {
    try {
        std::lock_guard lock(_mutex);
        const DateTime now = _clock->now();
        const std::int64_t micros = now.instantMicros();
        // The sweep walks the whole table, so it runs at most once a second however fast lines
        // arrive. A clock set back also triggers it; otherwise no sweep would run until the clock
        // caught up.
        if (micros - _lastSweep >= kSweepMicros || micros < _lastSweep) {
            _lastSweep = micros;
            _tellLeftOut(now, false);
        }
        if (!_admit(message, micros)) return;
        _append(now, message);
    } catch (...) {
        qWarning("The local log could not be written");
    }
}

// Does not look at the age of a count: a new minute begins for a kind only once _tellLeftOut has
// erased its entry, which is why write sweeps first.
bool LocalLogger::_admit(const QString& message, std::int64_t nowMicros) {
    const QString kind = kindOf(message);
    auto found = _repeats.find(kind);
    if (found == _repeats.end()) {
        if (_repeats.size() < kMaxCountedKinds) _repeats.insert(kind, Repeats{nowMicros, 1, 0});
        return true;
    }
    // The first line was counted as 1 on insertion, so with a limit of 30 the 30th line is still
    // written and the 31st is the first left out.
    if (found->written < _limits.sameLinesPerMinute) {
        ++found->written;
        return true;
    }
    ++found->leftOut;
    return false;
}

void LocalLogger::_tellLeftOut(const DateTime& now, bool all) {
    const std::int64_t micros = now.instantMicros();
    for (auto it = _repeats.begin(); it != _repeats.end();) {
        // A start later than now means the clock was set back; the count is closed rather than
        // kept until the clock passes it again.
        const bool finished = micros - it->windowStart >= kMinuteMicros || micros < it->windowStart;
        if (!all && !finished) {
            ++it;
            continue;
        }
        // Goes straight to _append, not through _admit, which could insert into the table during
        // this walk. The kind is filled in last, so a "%1" inside it is not taken for a
        // placeholder.
        if (it->leftOut > 0)
            _append(now, QStringLiteral("%1 more lines like this one were not written within a minute: %2")
                             .arg(it->leftOut)
                             .arg(it.key()));
        it = _repeats.erase(it);
    }
}

void LocalLogger::_append(const DateTime& now, const QString& message) {
    // Must come before the test of _dayFull: on a new date it opens another file and sets the flag
    // afresh, which lets writing resume after a full day.
    QFile* sink = _sinkFor(dayText(dateOf(now)));
    if (!sink || _dayFull) return;
    const QString prefix = _appVersion.value_or(QStringLiteral("null")) + QStringLiteral(" - ") +
                           toFixedLengthString(now.hour(), 2) + QLatin1Char(':') +
                           toFixedLengthString(now.minute(), 2) + QLatin1Char(':') +
                           toFixedLengthString(now.second(), 2) + QLatin1Char('.') +
                           toFixedLengthString(now.millisecond(), 3) + QStringLiteral(" - ");
    QByteArray bytes = (prefix + redactUrlsIn(message) + QLatin1Char('\n')).toUtf8();
    // The notice replaces the line that would not fit: at 4194200 bytes a 150-byte line would pass
    // 4194304, so it is dropped. The notice itself may end slightly past the limit.
    if (_dayBytes + bytes.size() > _limits.maxDayFileBytes) {
        _dayFull = true;
        bytes =
            (prefix + QStringLiteral("This day's log reached its size limit: later lines are not written\n")).toUtf8();
    }
    // Flushed at once, so the lines before a crash are on disk.
    if (sink->write(bytes) != bytes.size() || !sink->flush()) qWarning("The local log could not be written");
    _dayBytes += bytes.size();
}

QFile* LocalLogger::_sinkFor(const QString& day) {
    if (_sink && _openDay == day) return _sink.get();
    // The old file is let go before the new one is tried. If opening fails, no day is marked open
    // and the next line tries again.
    _sink.reset();
    _openDay.clear();
    // Never through a link: a line must not land in whatever file one points to.
    const int fd = openForAppendNoFollow(_files->getFile(QStringLiteral("local-") + day + QStringLiteral(".log")));
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        qWarning("The local log file could not be opened");
        return nullptr;
    }
    // The file may hold lines from an earlier run today, so the count starts at its present size,
    // not at zero.
    _dayBytes = file->size();
    _dayFull = _dayBytes >= _limits.maxDayFileBytes;
    _sink = std::move(file);
    _openDay = day;
    _cleanPreviousFiles(_clock->now());
    return _sink.get();
}

void LocalLogger::_cleanPreviousFiles(const DateTime& now) noexcept {
    try {
        deleteFileIfExists(_files->getFile(kLegacyFileName));
        // Calendar days, not 24-hour steps: a daylight-saving change never drops a kept day.
        QSet<QString> kept;
        const QDate today = dateOf(now);
        // Today and the six days before it: on 10 March the dates from 4 to 10 March stay. A file
        // dated in the future is not in the set and is removed too.
        for (int i = 0; i < kKeptDays; ++i) kept.insert(dayText(today.addDays(-i)));
        for (const QFileInfo& entry : _files->listDirectoryContent()) {
            if (!entry.isFile() || entry.isSymLink() || !entry.fileName().startsWith(kDayFilePrefix)) continue;
            QString rest = entry.fileName();
            // What is left should be the bare date, so "v6-local-android-autofill-2024-03-09.log"
            // is kept or dropped by the same rule as "v6-local-2024-03-09.log".
            rest.remove(kDayFilePrefix).remove(QStringLiteral(".log")).remove(QStringLiteral("android-autofill-"));
            if (!kept.contains(rest)) QFile::remove(entry.filePath());
        }
    } catch (...) {
        // Left-over files stay until the next change of day.
    }
}

QCoro::Task<QString> LocalLogger::getLogs() {
    // A week of logs runs to megabytes: they are read on a worker, not on the window's thread.
    auto read = [files = _files] {
        QFileInfoList logs;
        for (const QFileInfo& entry : files->listDirectoryContent()) {
            if (entry.isFile() && entry.fileName().endsWith(QStringLiteral(".log"))) logs.append(entry);
        }
        // Year, month and day stand in that order in the names, so descending text order puts the
        // latest date first among the day files.
        std::sort(logs.begin(), logs.end(),
                  [](const QFileInfo& a, const QFileInfo& b) { return a.fileName() > b.fileName(); });
        QString text;
        for (const QFileInfo& entry : logs) {
            const auto content = readTextIfExists(entry.filePath());
            text += QStringLiteral("==========\n") + entry.fileName() + QStringLiteral("\n----------\n") +
                    content.value_or(QString()) + QStringLiteral("\n\n\n\n");
        }
        return text;
    };
    auto reading = fileWorkOnWorker(std::move(read));
    co_return co_await std::move(reading);
}

}  // namespace kelvaro
