#pragma once
// A JSON object that events hold as read (unknown events, connector data): shared, never
// changed, compared and hashed deeply (keys in any order, numbers by value).

#include <boost/json/fwd.hpp>

#include <cstddef>
#include <memory>

namespace kelvaro {

class ImmutableJsonObject {
public:
    ImmutableJsonObject();  // the empty object
    // Copies into the default memory resource, so the caller's resource may go away.
    ImmutableJsonObject(const boost::json::object& object);  // NOLINT: implicit on purpose
    ImmutableJsonObject(boost::json::object&& object);       // NOLINT

    const boost::json::object& get() const;
    const boost::json::object& operator*() const { return get(); }
    const boost::json::object* operator->() const { return &get(); }

    bool operator==(const ImmutableJsonObject& other) const;
    std::size_t hash() const;

private:
    std::shared_ptr<const boost::json::object> _object;  // null: empty
};

}  // namespace kelvaro
