#pragma once
// An enumeration whose values have wire texts reads them back with fromName<Enum>(text), the
// counterpart of its toName; each such enumeration specialises it beside its toName.

#include <QString>

#include <optional>

namespace kelvaro {

template <class Enum>
Enum fromName(const std::optional<QString>& name);

}  // namespace kelvaro
