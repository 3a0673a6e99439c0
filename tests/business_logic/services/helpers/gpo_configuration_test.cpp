#include "business_logic/services/helpers/gpo_configuration.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kelvaro {
namespace {

QCoro::Task<std::optional<QString>> presetText(std::optional<QString> text, bool fails) {
    if (fails) throw std::runtime_error("cannot read the preset file");
    co_return text;
}

GpoConfigurationTextReader fakePresetFile(std::optional<QString> text, bool fails = false) {
    return [text, fails] { return presetText(text, fails); };
}

TEST(GpoConfigurationTest, ReadsThePresetAndNeverFails) {
    const struct {
        const char* name;
        std::optional<QString> text;
        std::optional<QString> url;
        bool logged;
    } cases[] = {
        {"no file", std::nullopt, std::nullopt, false},
        {"preset", R"({"proConfigUrl":"https://pro.example.com","other":1})", "https://pro.example.com", false},
        {"no key", R"({"other":1})", std::nullopt, false},
        {"null key", R"({"proConfigUrl":null})", std::nullopt, false},
        {"not JSON", "proConfigUrl=https://x", std::nullopt, true},
        {"empty file", "", std::nullopt, true},
        {"not an object", R"(["https://x"])", std::nullopt, true},
        {"not a text", R"({"proConfigUrl":42})", std::nullopt, true},
    };
    for (const auto& c : cases) {
        QStringList log;
        const GpoConfiguration configuration(fakePresetFile(c.text), [&log](const QString& line) { log.append(line); });
        const GpoConfigurationModel model = testing::runTask(configuration.get());
        EXPECT_EQ(model.proConfigUrl, c.url) << c.name;
        ASSERT_EQ(log.size(), c.logged ? 1 : 0) << c.name;
        if (c.logged) {
            EXPECT_TRUE(log[0].startsWith("Error in GpoConfiguration.getPreconfiguredUrl: ")) << c.name;
            EXPECT_TRUE(log[0].contains('\n')) << c.name;
        }
    }
}

TEST(GpoConfigurationTest, AFailingReadIsLoggedAndGivesTheEmptyModel) {
    QStringList log;
    const GpoConfiguration configuration(fakePresetFile(std::nullopt, true),
                                         [&log](const QString& line) { log.append(line); });
    EXPECT_EQ(testing::runTask(configuration.get()), GpoConfigurationModel{});
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("Error in GpoConfiguration.getPreconfiguredUrl: cannot read the preset file\n"));
}

}  // namespace
}  // namespace kelvaro
