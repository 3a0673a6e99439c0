// Where the client sends its requests: the publisher's server, or a development server named by
// KELVARO_SERVER_URL.
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "support/recording_error_reporter.h"

#include <gmock/gmock.h>

#include <stdexcept>

namespace kelvaro {
namespace {

// Sets a variable for one scope and puts the former state back, so objects for the same variable
// must end in reverse order, as nested scopes do. The name is kept as a bare pointer and must
// outlive the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : _name(name), _had(qEnvironmentVariableIsSet(name)), _old(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnvironment() {
        // A variable that was unset is removed again, not left behind as an empty one.
        if (_had)
            qputenv(_name, _old);
        else
            qunsetenv(_name);
    }

private:
    const char* _name;
    bool _had;
    QByteArray _old;
};

TEST(PersoServerUrlTest, TheBaseIsTheOriginFollowedByApi) {
    // The trailing slash and the surrounding blanks are dropped before "/api" is added.
    EXPECT_EQ(persoServerBaseUrlFor("http://127.0.0.1:8765/"), "http://127.0.0.1:8765/api");
    EXPECT_EQ(persoServerBaseUrlFor(" https://api.kelvaro.com "), "https://api.kelvaro.com/api");
    for (const char* bad : {"", "127.0.0.1:8765", "ftp://example.org", "https://", "http://host/?x=1", "not a url"})
        EXPECT_THROW(persoServerBaseUrlFor(bad), std::invalid_argument) << bad;
}

TEST(PersoServerUrlTest, ADevelopmentRunFollowsTheEnvironment) {
    const auto reporter = std::make_shared<testing::RecordingErrorReporter>();
    {
        ScopedEnvironment unset(kPersoServerUrlVariable, "");
        EXPECT_EQ(KelvaroApi("6.1.0", reporter).baseUrl(), "https://api.kelvaro.com/api");
    }
    {
        ScopedEnvironment dev(kPersoServerUrlVariable, "http://127.0.0.1:9000/");
        EXPECT_EQ(KelvaroApi("6.1.0", reporter).baseUrl(), "http://127.0.0.1:9000/api");
    }
    // A value without a scheme makes the constructor throw; it does not fall back to the
    // publisher's server.
    ScopedEnvironment mistyped(kPersoServerUrlVariable, "127.0.0.1:9000");
    EXPECT_THROW(KelvaroApi("6.1.0", reporter), std::invalid_argument);
}

}  // namespace
}  // namespace kelvaro
