#pragma once
// The browsers that an extension can run in; the name of each kind is its wire form.

#include "foundation/enum_names.h"

#include <QString>

namespace kelvaro {

enum class BrowserApp { googlechrome, firefox, edge, safari, opera, brave, vivaldi, tor, unknown };

QString toName(BrowserApp browser);
// The kind whose name equals the text exactly; unknown when none does, or when there is no text.
// Never fails.
template <>
BrowserApp fromName<BrowserApp>(const std::optional<QString>& name);

}  // namespace kelvaro
