#pragma once
// Reads the members of one JSON object inside a field loader: unknown keys refuse the file (a typo in a
// key would otherwise be dropped silently), and each member is loaded with its path in messages.

#include "platform/content/LoadContext.h"

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string>

namespace nr {

class JsonFields {
  public:
    /// Refuses the file unless `j` is an object whose keys are all among `keys`; `what` names it in messages.
    JsonFields(const nlohmann::json& j, LoadContext& ctx, const char* what,
               std::initializer_list<const char*> keys);

    /// The member, or nullptr when absent.
    const nlohmann::json* get(const char* key) const;
    /// The member; refuses the file when it is absent.
    const nlohmann::json& require(const char* key) const;
    /// Loads the member into `v` through its field traits when present; false when absent.
    template <class T>
    bool read(const char* key, T& v) const {
        const nlohmann::json* m = get(key);
        if (!m) return false;
        ctx_.pushPath(std::string(".") + key);
        FieldTraits<T>::load(v, *m, ctx_);
        ctx_.popPath();
        return true;
    }
    /// Runs `fn(member)` with the member's path pushed, when present.
    template <class F>
    bool with(const char* key, F&& fn) const {
        const nlohmann::json* m = get(key);
        if (!m) return false;
        ctx_.pushPath(std::string(".") + key);
        fn(*m);
        ctx_.popPath();
        return true;
    }
    /// The load context the members are read with.
    LoadContext& ctx() const { return ctx_; }

  private:
    const nlohmann::json& j_;
    LoadContext& ctx_;
    const char* what_;
};

}  // namespace nr
