#pragma once
// The well-known consumer websites that a personal vault suggests when an internet account is
// created: each site's name and the address of its login page, in a fixed order.

#include "business_logic/external_models/server_records/website_config.h"

#include <QString>

#include <memory>
#include <vector>

namespace kelvaro {

using WebsiteList = std::shared_ptr<const std::vector<WebsiteConfig>>;

// The 185 entries, built at first use and never changed (the same list every call).
const WebsiteList& persoWebsites();

// The entries whose lower-cased name contains the lower-cased typed title, in list order.
std::vector<WebsiteConfig> matchingWebsites(const std::vector<WebsiteConfig>& websites, const QString& typedTitle);

}  // namespace kelvaro
