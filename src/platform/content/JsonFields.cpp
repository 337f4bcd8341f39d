/*
 * Checks the keys of one JSON object up front, so that later lookups need only tell present
 * members from absent ones.
 */
#include "platform/content/JsonFields.h"

#include <fmt/format.h>

namespace nr {

JsonFields::JsonFields(const nlohmann::json& j, LoadContext& ctx, const char* what,
                       std::initializer_list<const char*> keys)
    : j_(j), ctx_(ctx), what_(what) {
    // fail() does not return, so the key loop and later lookups can rely on an object.
    if (!j.is_object()) ctx.fail(fmt::format("expected {} as a JSON object, found {}", what, j.dump()));
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : keys) known = known || it.key() == k;
        if (known) continue;
        std::string list;
        for (const char* k : keys) list += fmt::format("{}\"{}\"", list.empty() ? "" : ", ", k);
        ctx.fail(fmt::format("unknown key \"{}\" in {} (known: {})", it.key(), what, list));
    }
}

const nlohmann::json* JsonFields::get(const char* key) const {
    // The pointer leads into the caller's JSON, which is held by reference and must outlive this
    // reader.
    auto it = j_.find(key);
    return it == j_.end() ? nullptr : &*it;
}

const nlohmann::json& JsonFields::require(const char* key) const {
    const nlohmann::json* m = get(key);
    if (!m) ctx_.fail(fmt::format("{} needs \"{}\"", what_, key));
    return *m;
}

}  // namespace nr
