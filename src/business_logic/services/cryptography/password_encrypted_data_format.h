#pragma once
// Kept with the records that carry it; the cryptography reads and writes it.

#include "business_logic/external_models/crypto/password_encrypted_data_format.h"
