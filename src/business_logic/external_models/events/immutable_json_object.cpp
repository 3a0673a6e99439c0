/*
 * Holds a JSON object behind a shared pointer to const, so copies of the wrapper share one tree.
 * The constructors turn an empty object into a null pointer, and get() turns null back into an
 * empty object, so the equality, the hash and the accessors need no null case.
 */
#include "business_logic/external_models/events/immutable_json_object.h"

#include "foundation/json_io.h"

#include <boost/json/object.hpp>

#include <functional>
#include <string_view>

namespace kelvaro {

namespace {
const boost::json::object& emptyObject() {
    static const boost::json::object empty;
    return empty;
}

// Mixes key and value unevenly. With a plain key + value, {a:1, b:2} and {a:2, b:1} would give
// hash() the same sum.
std::size_t combine(std::size_t seed, std::size_t h) {
    return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}
}  // namespace

ImmutableJsonObject::ImmutableJsonObject() = default;

ImmutableJsonObject::ImmutableJsonObject(const boost::json::object& object)
    : _object(object.empty() ? nullptr
                             : std::make_shared<const boost::json::object>(object, boost::json::storage_ptr())) {}

ImmutableJsonObject::ImmutableJsonObject(boost::json::object&& object) {
    if (object.empty()) return;
    // Moving keeps the caller's memory resource; only the default one outlives the caller.
    if (object.storage() == boost::json::storage_ptr())
        _object = std::make_shared<const boost::json::object>(std::move(object));
    else
        _object = std::make_shared<const boost::json::object>(object, boost::json::storage_ptr());
}

const boost::json::object& ImmutableJsonObject::get() const {
    return _object ? *_object : emptyObject();
}

bool ImmutableJsonObject::operator==(const ImmutableJsonObject& other) const {
    if (_object == other._object) return true;
    const boost::json::object& a = get();
    const boost::json::object& b = other.get();
    // Keys are unique within an object, so with equal sizes, finding each key of a in b is enough;
    // no second pass over b is needed.
    if (a.size() != b.size()) return false;
    for (const auto& entry : a) {
        const boost::json::value* v = b.if_contains(entry.key());
        if (v == nullptr || !json::deepEqual(entry.value(), *v)) return false;
    }
    return true;
}

std::size_t ImmutableJsonObject::hash() const {
    // Order-independent, like the equality: a sum of the entry hashes.
    std::size_t h = 0x0b;
    for (const auto& entry : get())
        h += combine(std::hash<std::string_view>{}(std::string_view(entry.key().data(), entry.key().size())),
                     json::deepHash(entry.value()));
    return h;
}

}  // namespace kelvaro
