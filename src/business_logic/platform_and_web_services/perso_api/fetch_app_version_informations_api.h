#pragma once
// The minimum allowed and the latest versions of the program, for the update check.

#include "business_logic/external_models/server_records/app_version_informations_dto.h"

#include <qcoro/qcorotask.h>

namespace kelvaro {

// Operations of the personal server client (KelvaroApi).
class FetchAppVersionInformationsAPI {
public:
    // Read whatever the status; no error value is mapped.
    QCoro::Task<AppVersionInformationsDto> fetchAppVersionInformations() const;

protected:
    FetchAppVersionInformationsAPI() = default;
    ~FetchAppVersionInformationsAPI() = default;
};

}  // namespace kelvaro
