/*
 * Turns JSON values into typed fields and parses text into ints, floats and bools. Each loader
 * checks the JSON type, reports a mismatch through ctx.fail and then converts; code after a failed
 * check counts on fail not returning. Integers go through jsonInt and floats through finiteFloat
 * for their range checks, vectors and colour lists share loadFloats, and references are handed to
 * the LoadContext with a callback that fills the field.
 */
#include "platform/scene/FieldTraits.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace nr {

using nlohmann::json;

// --- field loading -------------------------------------------------------------------------------

namespace {
const char* typeName(const json& j) {
    return j.type_name();
}
}  // namespace

std::string jsonShown(const json& j) {
    constexpr size_t kShown = 40;
    // Large lists and objects are not printed whole just to be cut.
    if (j.is_structured() && j.size() > 16) return fmt::format("({} elements)", j.size());
    // The replace handler swaps invalid UTF-8 for a replacement character; the default handler
    // would throw while an error message is being built.
    std::string d = j.dump(-1, ' ', false, json::error_handler_t::replace);
    if (d.size() > kShown) d = d.substr(0, kShown - 3) + "...";
    return d;
}

bool jsonIsArray(const json& j) {
    return j.is_array();
}
size_t jsonSize(const json& j) {
    return j.size();
}
const json& jsonAt(const json& j, size_t i) {
    return j.at(i);
}

std::optional<int> jsonInt(const json& j) {
    // Range first: a wider value would wrap, and a double past int's range cannot even be converted.
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // Unsigned has to be asked first: is_number_integer is true for unsigned values too, and
    // 18446744073709551615 read as int64_t would become -1 and pass the range test.
    if (j.is_number_unsigned()) {
        uint64_t u = j.get<uint64_t>();
        if (u <= uint64_t(hi)) return int(u);
    } else if (j.is_number_integer()) {
        int64_t i = j.get<int64_t>();
        if (i >= int64_t(lo) && i <= int64_t(hi)) return int(i);
    } else if (j.is_number_float()) {
        double d = j.get<double>();
        // 3.0 gives 3, while 3.5 differs from its truncation and gives nullopt.
        if (d >= lo && d <= hi && d == std::trunc(d)) return int(d);
    }
    return std::nullopt;
}

void fieldLoadInt(int& v, const json& j, LoadContext& ctx) {
    if (auto i = jsonInt(j)) {
        v = *i;
        return;
    }
    ctx.fail(fmt::format("expected an integer, found {} {}", typeName(j), jsonShown(j)));
}

namespace {
// A number the float fields can hold: 3.5e38 would turn into infinity, which no transform, camera or
// slider survives.
float finiteFloat(const json& j, LoadContext& ctx) {
    const double d = j.get<double>();
    // Written as a negation so that NaN, which fails any <= test, is refused as well.
    if (!(std::fabs(d) <= double(std::numeric_limits<float>::max())))
        ctx.fail(fmt::format("{} is out of the range of a number here (at most about 3.4e38)", jsonShown(j)));
    return float(d);
}
}  // namespace

void fieldLoadFloat(float& v, const json& j, LoadContext& ctx) {
    if (!j.is_number()) ctx.fail(fmt::format("expected a number, found {} {}", typeName(j), jsonShown(j)));
    v = finiteFloat(j, ctx);
}

void fieldLoadBool(bool& v, const json& j, LoadContext& ctx) {
    if (!j.is_boolean())
        ctx.fail(fmt::format("expected true or false, found {} {}", typeName(j), jsonShown(j)));
    v = j.get<bool>();
}

void fieldLoadText(std::string& v, const json& j, LoadContext& ctx) {
    if (!j.is_string()) ctx.fail(fmt::format("expected a text, found {} {}", typeName(j), jsonShown(j)));
    v = j.get<std::string>();
}

namespace {
// Needs room for n floats in out. Elements are written as they are checked, so a bad third number
// leaves two already stored.
void loadFloats(float* out, size_t n, const json& j, LoadContext& ctx, const char* what) {
    if (!j.is_array() || j.size() != n)
        ctx.fail(fmt::format("expected {} as a list of {} numbers, found {}", what, n, jsonShown(j)));
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number())
            ctx.fail(fmt::format("expected {} as a list of {} numbers, found {}", what, n, jsonShown(j)));
        out[i] = finiteFloat(j[i], ctx);
    }
}
}  // namespace

void fieldLoadVec2(Vec2& v, const json& j, LoadContext& ctx) {
    // A local array first, so v keeps its old value when an element is refused.
    float f[2];
    loadFloats(f, 2, j, ctx, "a vector");
    v = {f[0], f[1]};
}

void fieldLoadVec3(Vec3& v, const json& j, LoadContext& ctx) {
    float f[3];
    loadFloats(f, 3, j, ctx, "a vector");
    v = {f[0], f[1], f[2]};
}

void fieldLoadColor(Color& v, const json& j, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            unsigned long x = std::strtoul(s.c_str() + 1, nullptr, 16);
            bool alpha = s.size() == 9;
            // #FF8000 becomes 0xFF8000FF with opaque alpha added, which splits into 1, about
            // 0.502, 0 and 1. Nine characters already carry their alpha byte.
            if (!alpha) x = (x << 8) | 0xFF;
            v = {float((x >> 24) & 0xFF) / 255.0f, float((x >> 16) & 0xFF) / 255.0f,
                 float((x >> 8) & 0xFF) / 255.0f, float(x & 0xFF) / 255.0f};
            return;
        }
        ctx.fail(fmt::format("expected a colour \"#RRGGBB\" or [r, g, b, a], found {}", jsonShown(j)));
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Three numbers leave the fourth slot at 1, an opaque colour. List values are taken as
        // they are, with no clamping to 0..1.
        float f[4] = {1, 1, 1, 1};
        loadFloats(f, j.size(), j, ctx, "a colour");
        v = {f[0], f[1], f[2], f[3]};
        return;
    }
    ctx.fail(fmt::format("expected a colour \"#RRGGBB\" or [r, g, b, a], found {}", jsonShown(j)));
}

void fieldLoadObject(SceneObject*& v, const json& j, LoadContext& ctx) {
    v = nullptr;
    if (j.is_null()) return;
    // The lambda keeps a reference to v, so the field must stay at its address until the context
    // is done with the callback.
    ctx.objectRef(j, [&v](SceneObject* o) { v = o; });
}

// The field is cleared through set before anything else, so it holds no stale pointer when the
// value is null or the component arrives later.
void fieldLoadComponent(const ClassInfo& cls, std::function<void(Component*)> set, const json& j,
                        LoadContext& ctx) {
    set(nullptr);
    if (j.is_null()) return;
    ctx.componentRef(j, cls, std::move(set));
}

// --- text ----------------------------------------------------------------------------------------

std::string formatFloat(float f) {
    // Without a precision, to_chars writes the shortest text that reads back as the same float,
    // such as 0.1 for 0.1f; 32 bytes hold any float in that form.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

std::optional<int> parseInt(std::string_view s) {
    int v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be consumed: 12 passes, 12a and a number past int's range do not.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

std::optional<float> parseFloat(std::string_view s) {
    // strtof needs a terminating zero, which a string_view does not promise.
    std::string t(s);
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    float v = std::strtof(t.c_str(), &end);
    if (end != t.c_str() + t.size()) return std::nullopt;
    return v;
}

std::optional<bool> parseBool(std::string_view s) {
    if (s == "true" || s == "1") return true;
    if (s == "false" || s == "0") return false;
    return std::nullopt;
}

}  // namespace nr
