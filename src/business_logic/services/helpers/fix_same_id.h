#pragma once
// The repair of repeated element ids lives with the element records, so the contents
// that load elements can use it too.

#include "business_logic/external_models/elements/fix_same_id.h"
