/*
 * Reads the preset's text through an injected reader and turns it into a model, with every failure
 * of reading or parsing logged locally and answered by an empty model. A caller therefore cannot
 * tell a missing preset from a broken one by the result; only the log differs.
 */
#include "business_logic/services/helpers/gpo_configuration.h"

#include "foundation/error_reporting.h"
#include "foundation/json_io.h"
#include "foundation/report_to.h"

namespace kelvaro {

namespace {

using LocalLog = std::function<void(const QString&)>;

// The log function may be empty, and the failure is then dropped silently.
void logFailure(const LocalLog& writeLocalLog, const std::exception_ptr& failure) {
    if (!writeLocalLog) return;
    writeLocalLog(QStringLiteral("Error in GpoConfiguration.getPreconfiguredUrl: ") + describeError(failure) +
                  QLatin1Char('\n') + stackTraceOrCurrent(failure));
}

// Holds its own copies, so the configuration object may go away while the file is read.
QCoro::Task<GpoConfigurationModel> readPreset(GpoConfigurationTextReader readText, LocalLog writeLocalLog) {
    std::optional<QString> text;
    std::exception_ptr failure;
    try {
        // The call itself is inside the try as well, so a reader that throws before returning its
        // task is handled like one that fails while awaited.
        text = co_await readText();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logFailure(writeLocalLog, failure);
        co_return GpoConfigurationModel{};
    }
    // A missing file is a normal case and leaves no log line.
    if (!text) co_return GpoConfigurationModel{};
    co_return GpoConfiguration::parse(*text, writeLocalLog);
}

}  // namespace

GpoConfiguration::GpoConfiguration(GpoConfigurationTextReader readText,
                                   std::function<void(const QString&)> writeLocalLog)
    : _readText(std::move(readText)), _writeLocalLog(std::move(writeLocalLog)) {}

GpoConfigurationModel GpoConfiguration::parse(const QString& text,
                                              const std::function<void(const QString&)>& writeLocalLog) {
    try {
        const auto document = json::parse(text.toStdString());
        // Conversion happens inside the try too: text such as [1] is valid JSON but no object, so
        // it is logged and gives the empty model.
        return GpoConfigurationModel{json::readOptString(json::asObject(document), "proConfigUrl")};
    } catch (...) {
        logFailure(writeLocalLog, std::current_exception());
    }
    return {};
}

QCoro::Task<GpoConfigurationModel> GpoConfiguration::get() const {
    return readPreset(_readText, _writeLocalLog);
}

}  // namespace kelvaro
