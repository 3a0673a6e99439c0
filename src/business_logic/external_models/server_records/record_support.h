#pragma once
// The exchanged records use the shared record helpers of the foundation.

#include "foundation/record_support.h"
