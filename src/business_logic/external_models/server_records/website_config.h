#pragma once
// A website that the account form can suggest. No equality of its own.

#include <boost/json/fwd.hpp>

#include <QString>

namespace kelvaro {

struct WebsiteConfig {
    QString name;  // the name shown
    QString url;   // the address of its login page

    static WebsiteConfig fromJson(const boost::json::object& json);
    boost::json::object toJson() const;
    QString toString() const;
};

}  // namespace kelvaro
