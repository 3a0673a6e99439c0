/*
 * Reads a website's name and address from JSON and writes them back, both kept as the text
 * received.
 */
#include "business_logic/external_models/server_records/website_config.h"

#include "foundation/json_io.h"
#include "foundation/record_support.h"

namespace kelvaro {

WebsiteConfig WebsiteConfig::fromJson(const boost::json::object& o) {
    // The values are matched by position, and both are QString: swapping them, or the fields in
    // the declaration, would still compile.
    return WebsiteConfig{json::readString(o, "name"), json::readString(o, "url")};
}

boost::json::object WebsiteConfig::toJson() const {
    json::object o;
    o["name"] = json::stringValue(name);
    o["url"] = json::stringValue(url);
    return o;
}

QString WebsiteConfig::toString() const {
    return records::TextForm(QStringLiteral("WebsiteConfig")).field("name", name).field("url", url).done();
}

}  // namespace kelvaro
