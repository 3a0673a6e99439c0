#pragma once
// Every family of the program's own exceptions.

#include "foundation/exceptions/exceptions_root.h"
#include "foundation/exceptions/authentication_exceptions.h"
#include "foundation/exceptions/backup_exceptions.h"
#include "foundation/exceptions/biometry_exceptions.h"
#include "foundation/exceptions/browser_exceptions.h"
#include "foundation/exceptions/connector_exceptions.h"
#include "foundation/exceptions/cryptography_exceptions.h"
#include "foundation/exceptions/export_exceptions.h"
#include "foundation/exceptions/files_exceptions.h"
#include "foundation/exceptions/http_requests_exceptions.h"
#include "foundation/exceptions/perso_vault_exceptions.h"
#include "foundation/exceptions/physical_data_transfer_exceptions.h"
#include "foundation/exceptions/pro_vault_exceptions.h"
#include "foundation/exceptions/sharing_exceptions.h"
#include "foundation/exceptions/vault_setup_exceptions.h"
