#pragma once
// Kept with the records that carry it; the cryptography reads and writes it.

#include "business_logic/external_models/crypto/base64_key_pair.h"
