// Every widget test starts as the program does: its theme applied, its English texts installed.
#include "gui/l10n/localization.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

class TextsEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) kelvaro::KelvaroThemeData::apply(*app);
        kelvaro::Localization::instance().setLanguage(kelvaro::Language::en);
    }
};

[[maybe_unused]] const auto* const kTexts = ::testing::AddGlobalTestEnvironment(new TextsEnvironment);

}  // namespace
