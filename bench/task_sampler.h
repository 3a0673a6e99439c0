#pragma once
// Tells which code a long task of the UI thread ran, without a profiler: while a task runs, a
// timer samples the thread's stack every quarter of a millisecond, and the samples of the task
// kept are named afterwards from the program's symbols. The time the sampling takes is added to
// the caller's counters of time set aside.

#include <QString>
#include <QStringList>

#include <boost/stacktrace/frame.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <ctime>
#include <map>
#include <vector>

#include <execinfo.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kelvaro::bench {

class TaskSampler {
public:
    struct Sample {
        int depth = 0;
        std::array<void*, 64> frames{};
    };

    // On the thread whose tasks are sampled; one sampler per process. What the sampling takes
    // of that thread is added to the counters, in wall time and in the thread's own time.
    TaskSampler(std::atomic<qint64>& asideNs, std::atomic<qint64>& asideCpuNs)
        : _costNs(asideNs), _costCpuNs(asideCpuNs) {
        void* warm[4];
        backtrace(warm, 4);  // the unwinder is loaded now, not in the signal handler
        struct sigaction action {};
        action.sa_sigaction = &TaskSampler::_onSignal;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SIGPROF, &action, nullptr);
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = SIGPROF;
        event._sigev_un._tid = pid_t(syscall(SYS_gettid));
        _armed = timer_create(CLOCK_MONOTONIC, &event, &_timer) == 0;
        _instance = this;
    }
    ~TaskSampler() {
        if (_armed) timer_delete(_timer);
        _instance = nullptr;
    }
    TaskSampler(const TaskSampler&) = delete;
    TaskSampler& operator=(const TaskSampler&) = delete;

    // A task starts: its samples replace those of the last one.
    void begin() {
        _count.store(0, std::memory_order_relaxed);
        _sampling.store(true, std::memory_order_relaxed);
        _setTimer(kIntervalNs);
    }
    void end() {
        _setTimer(0);
        _sampling.store(false, std::memory_order_relaxed);
    }
    // The task just ended becomes the one kept.
    void keep() { _kept.assign(_samples.begin(), _samples.begin() + std::min(_count.load(), int(_samples.size()))); }
    void forget() { _kept.clear(); }
    // No sample while the thread runs what is set aside from its tasks.
    void pause(bool paused) { _paused.store(paused, std::memory_order_relaxed); }

    // The kept task: the innermost function of the program that each of its samples ran, then
    // the one most of them were in, with their share ("—" when no sample was taken).
    QString describeKept() const {
        if (_kept.empty()) return QStringLiteral("—");
        std::vector<QStringList> stacks;  // outermost first, the program's own functions only
        for (const Sample& sample : _kept) {
            QStringList& names = stacks.emplace_back();
            for (int f = sample.depth - 1; f >= 0; --f) {
                const QString name = _name(sample.frames[std::size_t(f)]);
                if (!name.isEmpty() && (names.isEmpty() || names.back() != name)) names.append(name);
            }
        }
        QString common;
        const QStringList& first = stacks.front();
        for (qsizetype depth = 0; depth < first.size(); ++depth) {
            const bool inAll = std::all_of(stacks.begin(), stacks.end(), [&](const QStringList& names) {
                return names.size() > depth && names[depth] == first[depth];
            });
            if (!inAll) break;
            common = first[depth];
        }
        std::map<QString, int> innermost;
        for (const QStringList& names : stacks)
            if (!names.isEmpty()) ++innermost[names.back()];
        const auto most = std::max_element(innermost.begin(), innermost.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        QString text = common.isEmpty() ? QStringLiteral("(several)") : common;
        if (most != innermost.end() && most->first != common)
            text += QStringLiteral(" > %1 %2/%3").arg(most->first).arg(most->second).arg(stacks.size());
        return text;
    }

    // The kept task's samples by innermost function of the program, most frequent first.
    QString histogramOfKept() const {
        std::map<QString, int> innermost;
        for (const Sample& sample : _kept) {
            QString last = QStringLiteral("(none)");
            for (int f = 0; f < sample.depth; ++f) {
                const QString name = _name(sample.frames[std::size_t(f)]);
                if (!name.isEmpty()) {
                    last = name;
                    break;
                }
            }
            ++innermost[last];
        }
        std::vector<std::pair<int, QString>> ordered;
        for (const auto& [name, count] : innermost) ordered.emplace_back(count, name);
        std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        QStringList lines;
        for (const auto& [count, name] : ordered) lines << QStringLiteral("  %1 %2").arg(count, 3).arg(name);
        return lines.join(QLatin1Char('\n'));
    }

private:
    static constexpr long kIntervalNs = 250'000;

    void _setTimer(long ns) {
        if (!_armed) return;
        itimerspec spec{};
        spec.it_value.tv_nsec = ns;
        spec.it_interval.tv_nsec = ns;
        timer_settime(_timer, 0, &spec, nullptr);
    }

    static qint64 _now(clockid_t clock) {
        timespec now;
        clock_gettime(clock, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }

    static void _onSignal(int, siginfo_t*, void*) {
        TaskSampler* self = _instance;
        if (!self || !self->_sampling.load(std::memory_order_relaxed) || self->_paused.load(std::memory_order_relaxed))
            return;
        const qint64 wall = _now(CLOCK_MONOTONIC), cpu = _now(CLOCK_THREAD_CPUTIME_ID);
        const int at = self->_count.load(std::memory_order_relaxed);
        if (at < int(self->_samples.size())) {
            Sample& sample = self->_samples[std::size_t(at)];
            sample.depth = backtrace(sample.frames.data(), int(sample.frames.size()));
            self->_count.store(at + 1, std::memory_order_relaxed);
        }
        self->_costNs.fetch_add(_now(CLOCK_MONOTONIC) - wall, std::memory_order_relaxed);
        self->_costCpuNs.fetch_add(_now(CLOCK_THREAD_CPUTIME_ID) - cpu, std::memory_order_relaxed);
    }

    // The function of the program at a return address, shortened (no namespace, parameters,
    // template arguments or clone suffix); empty for code that is not the program's.
    static QString _name(void* returnAddress) {
        const auto address =
            reinterpret_cast<boost::stacktrace::frame::native_frame_ptr_t>(reinterpret_cast<char*>(returnAddress) - 1);
        QString full = QString::fromStdString(boost::stacktrace::frame(address).name());
        full.replace(QStringLiteral("(anonymous namespace)"), QStringLiteral("{anon}"));
        QString shortened;
        int nesting = 0;
        for (QChar c : full) {
            if (c == u'(' || c == u'<') ++nesting;
            if (nesting == 0) shortened += c;
            if ((c == u')' || c == u'>') && nesting > 0) --nesting;
        }
        if (const qsizetype clone = shortened.indexOf(QStringLiteral(" [clone")); clone >= 0) shortened.truncate(clone);
        if (shortened.endsWith(QStringLiteral(" const"))) shortened.chop(6);
        shortened = shortened.section(u' ', -1);
        const QString ours = QStringLiteral("kelvaro::");
        if (!shortened.startsWith(ours) || shortened.startsWith(QStringLiteral("kelvaro::bench::"))) return {};
        return shortened.mid(ours.size());
    }

    static inline TaskSampler* _instance = nullptr;
    timer_t _timer{};
    bool _armed = false;
    std::atomic<bool> _sampling{false}, _paused{false};
    std::atomic<int> _count{0};
    std::array<Sample, 512> _samples{};
    std::vector<Sample> _kept;
    std::atomic<qint64>& _costNs;
    std::atomic<qint64>& _costCpuNs;
};

}  // namespace kelvaro::bench
