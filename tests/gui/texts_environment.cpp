// Every widget test starts with the program's English texts installed, as the program does.
#include "gui/l10n/localization.h"

#include <gtest/gtest.h>

namespace {

class TextsEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { kelvaro::Localization::instance().setLanguage(kelvaro::Language::en); }
};

[[maybe_unused]] const auto* const kTexts = ::testing::AddGlobalTestEnvironment(new TextsEnvironment);

}  // namespace
