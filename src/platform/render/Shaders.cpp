#include "platform/render/Shaders.h"

namespace nr::render::shaders {

// Sources are assembled by the renderer: version line, defines, the frame block, then the body. The
// @FRAME@ marker is where the block goes.

const char* const kFrameBlock = R"(
layout(std140) uniform Frame {
    mat4 uViewProj;
    mat4 uView;
    mat4 uProj;
    mat4 uInvViewProj;
    mat4 uShadowMatrix;
    vec4 uCamPos;        // xyz; w: time in seconds
    vec4 uAmbientSky;    // rgb; w: night, 0 (day) to 1
    vec4 uAmbientGround; // rgb; w: reflection intensity
    vec4 uSunDir;        // towards the sun; w: shadow strength (0: no shadow map)
    vec4 uSunColor;      // rgb times intensity; w: shadow depth bias
    vec4 uFogColor;      // rgb; w: 1 when fog is on
    vec4 uFog;           // fog factor = clamp(x - y d, 0, 1) * exp(-(z d + w d^2))
    vec4 uSkyTop;        // rgb; w: stars, 0..1
    vec4 uSkyHorizon;
    vec4 uSkyGround;
    vec4 uPool;          // the light map: origin x, origin z, 1 / width, 1 / depth (metres)
};

float fogFactor(float d) {
    return clamp(uFog.x - uFog.y * d, 0.0, 1.0) * exp(-(uFog.z * d + uFog.w * d * d));
}

vec3 skyColor(vec3 d) {
    float up = clamp(d.y, 0.0, 1.0);
    vec3 above = mix(uSkyHorizon.rgb, uSkyTop.rgb, sqrt(up));
    vec3 below = mix(uSkyHorizon.rgb, uSkyGround.rgb, clamp(-d.y * 4.0, 0.0, 1.0));
    vec3 c = d.y >= 0.0 ? above : below;
    // Fog hides the horizon, so the far blocks fade into the sky.
    float haze = uFogColor.w * (1.0 - smoothstep(-0.05, 0.3, d.y));
    return mix(c, uFogColor.rgb, haze);
}

float hash13(vec3 p) {
    p = fract(p * 0.1031);
    p += dot(p, p.zyx + 31.32);
    return fract((p.x + p.y) * p.z);
}
)";

const char* const kWorldVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iRow0;
layout(location = 4) in vec4 iRow1;
layout(location = 5) in vec4 iRow2;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iEmission;
layout(location = 8) in vec4 iParams;
layout(location = 9) in vec4 iParams2;
@FRAME@
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
flat out vec4 vColor;
flat out vec4 vEmission;
flat out vec4 vParams;
flat out vec4 vParams2;
#ifdef WINDOWS
out vec3 vLocal;
flat out vec3 vFace;
#endif
#ifdef TRANSPARENT
out float vHeight;
#endif
#ifdef VERTEX_LIGHT
out vec3 vAmbient;
out vec3 vSheen;
out vec4 vTerms;  // sun n.l, sun highlight, share of the light map, fog
#endif

void main() {
    vec4 p = vec4(aPos, 1.0);
    vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
    vec3 c0 = vec3(iRow0.x, iRow1.x, iRow2.x);
    vec3 c1 = vec3(iRow0.y, iRow1.y, iRow2.y);
    vec3 c2 = vec3(iRow0.z, iRow1.z, iRow2.z);
    // The cofactor matrix turns normals correctly under any scale; its sign follows the determinant.
    vec3 n = cross(c1, c2) * aNormal.x + cross(c2, c0) * aNormal.y + cross(c0, c1) * aNormal.z;
    n *= sign(dot(c0, cross(c1, c2)));
    vNormal = normalize(n);
    vWorld = world;
    vColor = iColor;
    vEmission = iEmission;
    vParams = iParams;
    vParams2 = iParams2;
#ifdef WINDOWS
    vLocal = aPos;
    vFace = aNormal;
    vUv = aUv;
#else
    int mapping = int(iParams.y + 0.5);
    vec3 an = abs(vNormal);
    vec2 planar = an.y > max(an.x, an.z) ? world.xz : (an.x > an.z ? world.zy : world.xy);
    float sx = length(c0), sz = length(c2);
    float along = sx >= sz ? aPos.x * sx : aPos.z * sz;
    vUv = mapping == 0 ? planar * iParams.z
        : mapping == 3 ? vec2(along / max(iParams2.x + iParams2.y, 0.01), aUv.y)
        : aUv * iParams2.xy;
#endif
#ifdef TRANSPARENT
    vHeight = aPos.y;
#endif
#ifdef VERTEX_LIGHT
    vec3 N = vNormal;
    vec3 toCam = uCamPos.xyz - world;
    float dist = length(toCam);
    vec3 V = toCam / max(dist, 1e-4);
    vAmbient = mix(uAmbientGround.rgb, uAmbientSky.rgb, N.y * 0.5 + 0.5);
    vec3 R = reflect(-V, N);
    float rl = max(dot(R, uSunDir.xyz), 0.0);
    float s8 = rl * rl;
    s8 *= s8;
    s8 *= s8;
    float nv = 1.0 - max(dot(N, V), 0.0);
    float fres = nv * nv;
    fres *= fres;
    vSheen = mix(uSkyHorizon.rgb, uSkyTop.rgb, clamp(R.y, 0.0, 1.0)) * (uAmbientGround.w * (0.2 + 0.8 * fres));
    vTerms = vec4(max(dot(N, uSunDir.xyz), 0.0), s8, 2.0 * clamp(1.45 - world.y * 0.17, 0.0, 1.0) * mix(0.42, 1.0, max(N.y, 0.0)),
                  fogFactor(dist));
#endif
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* const kWorldFragment = R"(#version 330 core
@FRAME@
uniform sampler2DArray uTex;
uniform sampler2DShadow uShadowMap;
uniform sampler2D uPoolMap;
uniform float uWindowsLayer;
#ifdef TARGETS
uniform vec4 uTargets[4];   // effect targets: xyz, w: radius (0: off)
uniform vec4 uTargetGlow;   // rgb
#endif

in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
flat in vec4 vColor;
flat in vec4 vEmission;
flat in vec4 vParams;
flat in vec4 vParams2;
#ifdef WINDOWS
in vec3 vLocal;
flat in vec3 vFace;
#endif
#ifdef TRANSPARENT
in float vHeight;
#endif
#ifdef VERTEX_LIGHT
in vec3 vAmbient;
in vec3 vSheen;
in vec4 vTerms;
#endif
out vec4 fragColor;

// Every light but the sun comes from one texel of the light map: the lamps baked once, moving lights
// added each frame. The software rasteriser pays per instruction, so the rest stays short too: powers
// are products, the sky's sheen a two-colour blend.
void main() {
#ifdef EXP_FLAT
    fragColor = vColor; return;
#endif
#ifndef VERTEX_LIGHT
    vec3 N = normalize(vNormal);
    vec3 toCam = uCamPos.xyz - vWorld;
    float dist = length(toCam);
    vec3 V = toCam / max(dist, 1e-4);
#else
    vec3 N = vec3(0.0, 1.0, 0.0), V = N;
    float dist = 0.0;
#endif
    int flags = int(vParams2.w + 0.5);
    float night = uAmbientSky.w;
    vec3 albedo;
    vec3 emission;
    float gloss;
    float alpha = vColor.a;

#ifdef WINDOWS
    // A facade: a grid of windows, one cell per floor and window column; each window lit or dark by a
    // hash of its cell, lit ones mostly in the building's own light with some warm ones among them.
    vec3 an = abs(vFace);
    float side = 1.0 - step(0.5, an.y);
    float across = an.x > 0.5 ? (vLocal.z + 0.5) * vParams.z : (vLocal.x + 0.5) * vParams.x;
    vec2 g = vec2(across, (vLocal.y + 0.5) * vParams.y);
    vec4 w = texture(uTex, vec3(g, uWindowsLayer));
    vec2 cell = floor(g);
    float face = dot(vFace, vec3(1.0, 5.0, 3.0));
    float h1 = hash13(vec3(cell, face + vParams.w));
    float h2 = fract(h1 * 73.17 + cell.y * 0.37);
    float glass = side * w.r;
    float lit = step(h1, vParams2.x) * night;
    vec3 tone = mix(vEmission.rgb, vec3(1.0, 0.78, 0.5) * max(max(vEmission.r, vEmission.g), vEmission.b),
                    step(0.8, h2));
    // Blinds: some lit windows are half covered, and the light falls off towards the sill.
    float blind = step(0.6, h2) * step(0.25 + 0.5 * fract(h2 * 7.3), w.b);
    tone *= (0.5 + 0.65 * fract(h2 * 13.7)) * (0.55 + 0.45 * w.b) * (1.0 - 0.65 * blind);
    albedo = mix(vColor.rgb * w.a * mix(0.55, 1.0, side), vec3(0.04, 0.05, 0.08), glass);
    emission = tone * glass * lit + vec3(w.g * 0.06 * lit);
    gloss = mix(0.06, vParams2.z, glass * (1.0 - lit));
#else
#ifdef EXP_NOTEX
    vec4 tex = vec4(1.0);
#else
    vec4 tex = texture(uTex, vec3(vUv, vParams.x));
#endif
    albedo = vColor.rgb * tex.rgb;
    emission = vEmission.rgb * tex.a;
    gloss = vParams.w;
    // Lane marks: the gaps between dashes show the road.
    float lane = step(2.5, vParams.y);
    float dash = vParams2.x / max(vParams2.x + vParams2.y, 0.01);
    float paint = 1.0 - lane * step(dash, fract(vUv.x));
    albedo = mix(vec3(0.1, 0.105, 0.125), albedo, paint);
    emission *= paint;
#endif

#ifdef EXP_CUT1
    fragColor = vec4(albedo + emission, 1.0); return;
#endif
#ifdef VERTEX_LIGHT
    {
        float receives = 1.0 - float((flags & 4) != 0);
        vec3 sc = (uShadowMatrix * vec4(vWorld, 1.0)).xyz;
        float sh = texture(uShadowMap, vec3(sc.xy, min(sc.z, 1.0) - uSunColor.w));
        sh = mix(1.0, sh, uSunDir.w * receives);
        vec3 pool = texture(uPoolMap, (vWorld.xz - uPool.xy) * uPool.zw).rgb * vTerms.z;
        vec3 diffuse = vAmbient + uSunColor.rgb * (vTerms.x * sh) + pool;
        vec3 spec = uSunColor.rgb * (vTerms.y * gloss * sh) + pool * (gloss * 0.3) + vSheen * (0.03 + 0.45 * gloss);
        vec3 color = albedo * diffuse + spec;
        color = mix(color, albedo, float((flags & 1) != 0)) + emission;
        fragColor = vec4(mix(uFogColor.rgb, color, vTerms.w), 1.0);
        return;
    }
#endif
    // Sun or moon, with its shadow.
    float receives = 1.0 - float((flags & 4) != 0);
    vec3 sc = (uShadowMatrix * vec4(vWorld, 1.0)).xyz;
#ifdef EXP_NOSHADOW
    float sh = 1.0;
#else
    float sh = texture(uShadowMap, vec3(sc.xy, min(sc.z, 1.0) - uSunColor.w));
#endif
    sh = mix(1.0, sh, uSunDir.w * receives);
    float ndl = max(dot(N, uSunDir.xyz), 0.0);
    // The night lights below: full on the ground, less on walls, fading out above the lamp heads.
#ifdef EXP_NOPOOL
    vec3 pool = vec3(0.2) *
#else
    vec3 pool = texture(uPoolMap, (vWorld.xz - uPool.xy) * uPool.zw).rgb *
#endif
                (2.0 * clamp(1.45 - vWorld.y * 0.17, 0.0, 1.0) * mix(0.42, 1.0, max(N.y, 0.0)));
    vec3 diffuse = mix(uAmbientGround.rgb, uAmbientSky.rgb, N.y * 0.5 + 0.5) + uSunColor.rgb * (ndl * sh) + pool;

#ifdef EXP_CUT2
    fragColor = vec4(albedo * diffuse + emission, 1.0); return;
#endif
    vec3 R = reflect(-V, N);
    float rl = max(dot(R, uSunDir.xyz), 0.0);
    float s8 = rl * rl;
    s8 *= s8;
    s8 *= s8;
    float nv = 1.0 - max(dot(N, V), 0.0);
    float fres = nv * nv;
    fres *= fres;
    // Wet streets catch the lamps; every surface a sheen of the sky at grazing angles, as strong as
    // the scene's reflection intensity says.
    vec3 sky = mix(uSkyHorizon.rgb, uSkyTop.rgb, clamp(R.y, 0.0, 1.0));
    vec3 spec = uSunColor.rgb * (s8 * gloss * sh) + pool * (gloss * 0.3) +
                sky * (uAmbientGround.w * (0.03 + 0.45 * gloss) * (0.2 + 0.8 * fres));
    vec3 color = albedo * diffuse + spec;
    color = mix(color, albedo, float((flags & 1) != 0));

#ifdef TARGETS
    // Effect targets: a glowing shell round each target position, rippling outwards.
    for (int t = 0; t < 4; ++t) {
        float d = distance(vWorld, uTargets[t].xyz);
        float r = uTargets[t].w;
        emission += uTargetGlow.rgb * (step(0.001, r) * smoothstep(r, r * 0.6, d) *
                                       (0.6 + 0.4 * sin(uCamPos.w * 6.0 - d * 3.0)));
    }
#endif

#ifdef TRANSPARENT
    float pulse = (flags & 2) != 0 ? 0.75 + 0.25 * sin(uCamPos.w * 2.6 + vEmission.a * 6.2832) : 1.0;
    float column = (flags & 8) != 0 ? pow(clamp(1.0 - (vHeight + 1.0) * 0.5, 0.0, 1.0), 1.4) : 1.0;
    float rim = 0.55 + 0.9 * fres;
    float a = clamp(alpha * column * pulse * mix(1.0, rim, step(0.5, float(flags & 8))), 0.0, 1.0);
    float fog = fogFactor(dist);
    vec3 glow = emission * column * pulse * fog;
    fragColor = vec4(mix(uFogColor.rgb, color, fog) * a + glow, a);
#else
    color += emission;
#ifdef EXP_NOFOG
    fragColor = vec4(color, 1.0);
#else
    fragColor = vec4(mix(uFogColor.rgb, color, fogFactor(dist)), 1.0);
#endif
#endif
}
)";

const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iRow0;
layout(location = 4) in vec4 iRow1;
layout(location = 5) in vec4 iRow2;
layout(location = 9) in vec4 iParams2;
uniform mat4 uLightViewProj;
void main() {
    vec4 p = vec4(aPos, 1.0);
    vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
    // Instances that cast no shadow go behind the near plane and are clipped away.
    gl_Position = (int(iParams2.w + 0.5) & 16) != 0 ? vec4(0.0, 0.0, -2.0, 1.0) : uLightViewProj * vec4(world, 1.0);
}
)";

const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

const char* const kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(#version 330 core
@FRAME@
in vec2 vNdc;
out vec4 fragColor;

void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 d = normalize(far.xyz / far.w - uCamPos.xyz);
    vec3 c = skyColor(d);
    float night = uAmbientSky.w;

    // Stars: one in a few dozen cells of a cube wrapped round the sky, twinkling slowly.
    vec3 a = abs(d);
    vec3 st = a.y >= max(a.x, a.z) ? vec3(d.xz / a.y, d.y > 0.0 ? 0.0 : 1.0)
            : a.x >= a.z ? vec3(d.zy / a.x, d.x > 0.0 ? 2.0 : 3.0) : vec3(d.xy / a.z, d.z > 0.0 ? 4.0 : 5.0);
    vec2 grid = st.xy * 110.0;
    vec2 cell = floor(grid);
    float h = hash13(vec3(cell, st.z));
    vec2 off = vec2(hash13(vec3(cell, st.z + 11.0)), hash13(vec3(cell, st.z + 23.0))) * 0.6 + 0.2;
    float r = length(fract(grid) - off);
    float size = 0.05 + 0.09 * fract(h * 91.0);
    float twinkle = 0.65 + 0.35 * sin(uCamPos.w * (0.7 + 2.0 * fract(h * 37.0)) + h * 40.0);
    float star = step(0.972, h) * (1.0 - smoothstep(size * 0.4, size, r)) * twinkle;
    star *= smoothstep(0.03, 0.3, d.y) * uSkyTop.w * (1.0 - uFogColor.w * 0.35);
    c += mix(vec3(0.75, 0.82, 1.0), vec3(1.0, 0.9, 0.75), fract(h * 17.0)) * star;

    // The moon (or the sun by day) where the main light comes from.
    float m = dot(d, normalize(uSunDir.xyz));
    float disc = smoothstep(0.99955, 0.99975, m) * step(0.0, uSunDir.y + 0.05);
    vec3 body = mix(vec3(1.0, 0.95, 0.82), vec3(0.92, 0.94, 1.0), night);
    float halo = pow(max(m, 0.0), 300.0) * 0.25 + pow(max(m, 0.0), 24.0) * 0.05;
    c = mix(c, body * mix(1.6, 1.0, night), disc) + body * halo * step(0.0, uSunDir.y + 0.05);
    fragColor = vec4(c, 1.0);
}
)";

const char* const kBillboardVertex = R"(#version 330 core
layout(location = 0) in vec3 aCentre;
layout(location = 1) in vec3 aCorner;  // xy: corner offset in metres, z: 1 for additive light
layout(location = 2) in vec4 aColor;
@FRAME@
out vec2 vCorner;
out vec4 vColor;
out float vAdd;
out float vFog;
void main() {
    vec4 eye = uView * vec4(aCentre, 1.0);
    float len = length(aCorner.xy);
    vCorner = aCorner.xy / max(len, 1e-6) * 1.41421356;
    // Halos sit a little towards the eye so the lamp head does not cut them.
    eye.xyz += normalize(-eye.xyz) * min(len * 0.5, 1.0) * aCorner.z;
    eye.xy += aCorner.xy;
    vColor = aColor;
    vAdd = aCorner.z;
    vFog = fogFactor(length(eye.xyz));
    gl_Position = uProj * eye;
}
)";

const char* const kBillboardFragment = R"(#version 330 core
@FRAME@
in vec2 vCorner;
in vec4 vColor;
in float vAdd;
in float vFog;
out vec4 fragColor;
void main() {
    float r2 = dot(vCorner, vCorner) * 0.5;
    float soft = max(1.0 - r2, 0.0);
    float a = vColor.a * soft * soft;
    // Premultiplied: additive light keeps no alpha, so it only ever brightens what is behind it.
    vec3 rgb = vAdd > 0.5 ? vColor.rgb * a * vFog : mix(uFogColor.rgb, vColor.rgb, vFog) * a;
    fragColor = vec4(rgb, a * (1.0 - vAdd));
}
)";

const char* const kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out float vMode;
void main() {
    vUv = aUv;
    vColor = aColor;
    vMode = aMode;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(#version 330 core
uniform sampler2D uSprite;
uniform sampler2D uFont;
in vec2 vUv;
in vec4 vColor;
in float vMode;
out vec4 fragColor;
void main() {
    vec4 s = texture(uSprite, vUv);
    float f = texture(uFont, vUv).r;
    fragColor = vColor * mix(s, vec4(1.0, 1.0, 1.0, f), vMode);
}
)";

}  // namespace nr::render::shaders
