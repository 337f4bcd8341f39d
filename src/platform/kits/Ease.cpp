/*
 * Maps progress to an eased value with a closed formula per curve, and converts curves to and from
 * their scene-file names. One name table serves both directions, so loading, text editing and the
 * error message agree on the spelling. The in-bounce curve has no formula of its own: it is the
 * out-bounce reversed in time and value.
 */
#include "platform/kits/Ease.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace nr {

namespace {

// Sets how far the back curves overshoot: with it the in-curve dips to about -0.1 near t = 0.42.
constexpr float kBack = 1.70158f;

float outBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

constexpr std::array<std::pair<Ease, std::string_view>, 14> kNames{{
    {Ease::Linear, "linear"},
    {Ease::InQuad, "easeInQuad"},
    {Ease::OutQuad, "easeOutQuad"},
    {Ease::InOutQuad, "easeInOutQuad"},
    {Ease::InCubic, "easeInCubic"},
    {Ease::OutCubic, "easeOutCubic"},
    {Ease::InOutCubic, "easeInOutCubic"},
    {Ease::InBack, "easeInBack"},
    {Ease::OutBack, "easeOutBack"},
    {Ease::InOutBack, "easeInOutBack"},
    {Ease::InElastic, "easeInElastic"},
    {Ease::OutElastic, "easeOutElastic"},
    {Ease::InBounce, "easeInBounce"},
    {Ease::OutBounce, "easeOutBounce"},
}};

}  // namespace

float ease(Ease curve, float t) {
    t = clamp01(t);
    // The end points are exact on every curve, whatever rounding the formulas do in between.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (curve) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - (1 - t) * (1 - t) * (1 - t);
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
        case Ease::InBack:
            return (kBack + 1) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            float u = t - 1;
            return 1 + (kBack + 1) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            constexpr float c = kBack * 1.525f;
            // The halves meet at 0.5: here 2 * t is 1 and the bracket is 1, below u is -1 and (-1
            // + 2) / 2 is 0.5 too.
            if (t < 0.5f) return (2 * t) * (2 * t) * ((c + 1) * 2 * t - c) / 2;
            float u = 2 * t - 2;
            return (u * u * ((c + 1) * u + c) + 2) / 2;
        }
        case Ease::InElastic: {
            constexpr float c = 2 * kPi / 3;
            // At t = 1 the power is 1 and the sine's angle is -0.75 * c, or -pi / 2, so the result
            // reaches 1.
            return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c);
        }
        case Ease::OutElastic: {
            constexpr float c = 2 * kPi / 3;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c) + 1;
        }
        case Ease::InBounce:
            return 1 - outBounce(1 - t);
        case Ease::OutBounce:
            return outBounce(t);
    }
    // Reached only by a value outside the enumeration, which then acts as linear.
    return t;
}

std::string_view easeName(Ease curve) {
    for (auto& [e, n] : kNames)
        if (e == curve) return n;
    return "linear";
}

std::optional<Ease> easeFromName(std::string_view name) {
    for (auto& [e, n] : kNames)
        if (n == name) return e;
    return std::nullopt;
}

void FieldTraits<Ease>::load(Ease& v, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_string()) ctx.fail("expected the name of an ease curve");
    auto e = easeFromName(j.get<std::string>());
    if (!e) {
        std::string all;
        for (auto& [_, n] : kNames) all += (all.empty() ? "" : ", ") + std::string(n);
        ctx.fail("unknown ease curve \"" + j.get<std::string>() + "\" (one of: " + all + ")");
    }
    // Relies on the failure call above not returning, since an empty result must not be read.
    v = *e;
}

}  // namespace nr
