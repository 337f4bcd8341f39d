/*
 * Holds the GLSL 3.30 text of the renderer's programs as constant strings, one vertex and fragment
 * pair for each kind of drawing: world, shadow map, sky dome, stars, moon, billboards, the final
 * copy to the screen and the UI. A pair is tied together by the names of its varyings, and the
 * programs that need the camera, sun, fog or sky share the frame block, so a change to a name or
 * to the block's layout must be made on every side at once. World shading is split: the vertex
 * stage works out the slowly varying light terms, and the fragment stage joins them with texture,
 * shadow and light map. Colours leave the blended programs premultiplied by alpha.
 */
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
    vec4 uFog;           // fog factor = clamp(x - y d, 0, 1) * exp2(-(z d + w d^2))
    vec4 uSkyTop;        // rgb; w: stars, 0..1
    vec4 uSkyHorizon;
    vec4 uSkyGround;
    vec4 uPool;          // the light map: origin x, origin z, 1 / width, 1 / depth (metres)
};

float fogFactor(float d) {
    return clamp(uFog.x - uFog.y * d, 0.0, 1.0) * exp2(-(uFog.z * d + uFog.w * d * d));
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

// STATIC reads world positions and ready parameters, while instances are placed by three matrix
// rows. TRANSPARENT reads iEmission, which STATIC does not declare, so the two cannot be combined.
// Flag bits travel as floats, hence the + 0.5 before int(): 1 unlit, 2 pulsing, 4 takes no shadow,
// 8 glowing column. Mapping 0 projects the texture along the normal's main axis; mapping 3 repeats
// along the longer side, so a 3 m dash with a 6 m gap gives a 9 m period and a share of 1/3. Lamp
// light is full up to about 2.6 m and gone above 8.5 m.
const char* const kWorldVertex = R"(#version 330 core
#ifdef STATIC
// The static city, spelled out once in world space with what its instances' materials made of it.
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aMean;      // colour times the pattern's average; a: the pattern's average alpha
layout(location = 5) in vec4 aEmission;
layout(location = 6) in vec4 aParams;    // as vParams below
layout(location = 7) in vec4 aFlags;     // x: instance flags
#else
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
#endif
@FRAME@
out vec2 vUv;
out vec3 vShadow;
out vec4 vLight;  // rgb: ambient light; a: the sun's n.l
out vec4 vSpec;   // rgb: the sun's highlight before shadow and gloss; a: the sky's sheen before gloss
out vec3 vPool;   // xy: the point in the light map; z: the lamps' fade with height, before clamping
out float vFog;
flat out vec4 vColor;
flat out vec4 vEmission;
// Standard: texture layer, gloss, the share of a lane mark's dash (1 and more: no gaps), 0.
// Windows: seed of the window cells, share of lit windows, gloss, 1 on the sides (0 on roof and floor).
flat out vec4 vParams;
flat out float vPoolStrength;  // the night lights' strength on this face (0: unlit)
#ifdef NOTEX
flat out vec4 vMean;
#endif
#ifdef TARGETS
out vec3 vWorld;
#endif
#ifdef TRANSPARENT
out float vHeight;
out vec3 vGlow;  // pulse, 1 for a column, fresnel
#endif

void main() {
#ifdef STATIC
    vec3 world = aPos;
    vec3 n = normalize(aNormal.xyz);
    int flags = int(aFlags.x + 0.5);
    vUv = aUv;
    vParams = aParams;
    vColor = aColor;
    vEmission = aEmission;
#ifdef NOTEX
    vMean = aMean;
#endif
#else
    vec4 p = vec4(aPos, 1.0);
    vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
    vec3 c0 = vec3(iRow0.x, iRow1.x, iRow2.x);
    vec3 c1 = vec3(iRow0.y, iRow1.y, iRow2.y);
    vec3 c2 = vec3(iRow0.z, iRow1.z, iRow2.z);
    // The cofactor matrix turns normals correctly under any scale; its sign follows the determinant.
    vec3 n = cross(c1, c2) * aNormal.x + cross(c2, c0) * aNormal.y + cross(c0, c1) * aNormal.z;
    n = normalize(n * sign(dot(c0, cross(c1, c2))));
    int flags = int(iParams2.w + 0.5);
    vColor = iColor;
    vEmission = iEmission;
#ifdef NOTEX
    vMean = vec4(iColor.rgb, 1.0);  // moving objects go without a texture only when theirs is plain white
#endif
#ifdef WINDOWS
    // The window grid: one cell per floor and window column of the face.
    vUv = vec2(abs(aNormal.x) > 0.5 ? (aPos.z + 0.5) * iParams.z : (aPos.x + 0.5) * iParams.x,
               (aPos.y + 0.5) * iParams.y);
    vParams = vec4(dot(aNormal, vec3(1.0, 5.0, 3.0)) + iParams.w, iParams2.x, iParams2.z,
                   1.0 - step(0.5, abs(aNormal.y)));
#else
    int mapping = int(iParams.y + 0.5);
    vec3 an = abs(n);
    vec2 planar = an.y > max(an.x, an.z) ? world.xz : (an.x > an.z ? world.zy : world.xy);
    float sx = length(c0), sz = length(c2);
    float along = sx >= sz ? aPos.x * sx : aPos.z * sz;
    float dashes = max(iParams2.x + iParams2.y, 0.01);
    vUv = mapping == 0 ? planar * iParams.z
        : mapping == 3 ? vec2(along / dashes, aUv.y)
        : aUv * iParams2.xy;
    vParams = vec4(iParams.x, iParams.w, mapping == 3 ? iParams2.x / dashes : 2.0, 0.0);
#endif
#endif
    // The software rasteriser pays for every instruction of every pixel, so all that varies slowly
    // across a face is worked out here, per corner: ambient light, the sun's angle and highlight, the
    // sky's sheen and the fog. Unlit surfaces take full light and no sun; surfaces that take no shadow
    // sit in front of every caster.
    bool unlit = (flags & 1) != 0;
    float lit3d = unlit ? 0.0 : 1.0;
    vShadow = (uShadowMatrix * vec4(world, 1.0)).xyz;
    if ((flags & 4) != 0 || unlit) vShadow.z = -1.0;
    vLight = unlit ? vec4(1.0, 1.0, 1.0, 0.0)
                   : vec4(mix(uAmbientGround.rgb, uAmbientSky.rgb, n.y * 0.5 + 0.5), max(dot(n, uSunDir.xyz), 0.0));
    vec3 toCam = uCamPos.xyz - world;
    float d2 = dot(toCam, toCam);
    float dist = sqrt(d2);
    vec3 V = toCam * (1.0 / max(dist, 1e-4));
    vec3 hv = normalize(uSunDir.xyz + V);
    float s8 = max(dot(n, hv), 0.0);
    s8 *= s8;
    s8 *= s8;
    s8 *= s8;
    float nv = 1.0 - max(dot(n, V), 0.0);
    float fres = nv * nv;
    fres *= fres;
    vSpec = vec4(uSunColor.rgb * (s8 * lit3d), uAmbientGround.w * (0.2 + 0.8 * fres) * lit3d);
    vFog = clamp(uFog.x - uFog.y * dist, 0.0, 1.0) * exp2(-(uFog.z * dist + uFog.w * d2));
    // The night lights: full on the ground, less on walls, fading out above the lamp heads.
    vPool = vec3((world.xz - uPool.xy) * uPool.zw, 1.45 - world.y * 0.17);
    vPoolStrength = lit3d * 2.0 * (0.42 + 0.58 * max(n.y, 0.0));
#ifdef TARGETS
    vWorld = world;
#endif
#ifdef TRANSPARENT
    // Glows breathe; glowing columns fade out towards the top.
    float pulse = (flags & 2) != 0 ? 0.75 + 0.25 * sin(uCamPos.w * 2.6 + iEmission.a * 6.2832) : 1.0;
    vHeight = aPos.y;
    vGlow = vec3(pulse, float((flags & 8) != 0), fres);
#endif
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// The shadow term is 1 in light, and strength 0.7 leaves 0.3 of the sun in shadow. The depth is
// capped at 1 so that points beyond the far side compare as lit against the border. A window is
// lit when its cell's hash is no more than the lit share, and night scales it, so none glow by
// day. With a dash share of 1/3, paint is 1 while fract(vUv.x) is below 1/3; a share of 1 or more
// never leaves a gap. In TRANSPARENT, emission is added without the factor a, so a faint surface
// can still glow; blending must take the colour as premultiplied.
const char* const kWorldFragment = R"(#version 330 core
@FRAME@
uniform sampler2DArray uTex;
uniform sampler2DShadow uShadowMap;
uniform sampler2D uPoolMap;
#ifdef TARGETS
uniform vec4 uTargets[4];   // effect targets: xyz, w: radius (0: off)
uniform vec4 uTargetGlow;   // rgb
#endif

in vec2 vUv;
in vec3 vShadow;
in vec4 vLight;
in vec4 vSpec;
in vec3 vPool;
in float vFog;
flat in vec4 vColor;
flat in vec4 vEmission;
flat in vec4 vParams;
flat in float vPoolStrength;
#ifdef NOTEX
flat in vec4 vMean;
#endif
#ifdef TARGETS
in vec3 vWorld;
#endif
#ifdef TRANSPARENT
in float vHeight;
in vec3 vGlow;
#endif
out vec4 fragColor;

// Kept short (see the vertex stage): every light but the sun comes from one texel of the light map
// (the lamps baked once, moving lights added each frame). Variants leave out what a surface does not
// show: NOTEX, a pattern too far away to tell from its average; NOSHADOW, the shadow map for what lies
// outside it.
void main() {
    vec3 albedo;
    vec3 emission;
    float gloss;

#ifdef WINDOWS
    // A facade: a grid of windows, one cell per floor and window column; each window lit or dark by a
    // hash of its cell, lit ones mostly in the building's own light with some warm ones among them.
    float side = vParams.w;
    vec2 g = vUv;
    vec2 f = fract(g);
    // The pane, its edges softened by the pixel's footprint so distant facades do not shimmer.
    vec2 e = min(f - vec2(0.16, 0.26), vec2(0.84, 0.86) - f) / max(fwidth(g), vec2(1e-4));
    float glass = side * clamp(min(e.x, e.y) + 0.5, 0.0, 1.0);
    float h = hash13(vec3(floor(g), vParams.x));
    float h2 = fract(h * 73.17);
    float lit = step(h, vParams.y) * uAmbientSky.w;
    // Mostly the building's own light, with warm white, cyan and magenta ones among them.
    float peak = max(vEmission.r, max(vEmission.g, vEmission.b));
    vec3 tone = h2 < 0.78 ? vEmission.rgb
              : peak * (h2 < 0.9 ? vec3(1.0, 0.8, 0.55) : h2 < 0.95 ? vec3(0.45, 0.9, 1.0) : vec3(1.0, 0.45, 0.85));
    // Lighter towards the ceiling; some windows behind half-drawn blinds.
    float up = clamp((f.y - 0.26) * 1.7, 0.0, 1.0);
    tone *= (0.3 + 0.55 * fract(h2 * 7.31)) * (0.6 + 0.4 * up) * (1.0 - 0.6 * step(0.6, h2) * step(h2 * 1.4 - 0.5, up));
    albedo = mix(vColor.rgb * mix(0.5, 1.0, side), vec3(0.04, 0.05, 0.08), glass);
    emission = tone * (glass * lit);
    gloss = mix(0.06, vParams.z, glass * (1.0 - lit));
#else
#ifdef NOTEX
    albedo = vMean.rgb;
    emission = vEmission.rgb * vMean.a;
#else
    vec4 tex = texture(uTex, vec3(vUv, vParams.x));
    albedo = vColor.rgb * tex.rgb;
    emission = vEmission.rgb * tex.a;
#endif
    gloss = vParams.y;
    // Lane marks: the gaps between dashes show the road.
    float paint = 1.0 - step(vParams.z, fract(vUv.x));
    albedo = mix(vec3(0.1, 0.105, 0.125), albedo, paint);
    emission *= paint;
#endif

    // Sun or moon, with its shadow; the night lights from the light map.
#if defined(TRANSPARENT) || defined(NOSHADOW)
    // Glows and water take no shadow (a cheaper pixel where blending costs most).
    float sh = 1.0;
#else
    float sh = texture(uShadowMap, vec3(vShadow.xy, min(vShadow.z, 1.0) - uSunColor.w));
    sh = 1.0 - uSunDir.w * (1.0 - sh);
#endif
    vec3 pool = texture(uPoolMap, vPool.xy).rgb * (vPoolStrength * clamp(vPool.z, 0.0, 1.0));
    vec3 diffuse = vLight.rgb + uSunColor.rgb * (sh * vLight.a) + pool;
    // Wet streets catch the lamps; every surface takes a sheen of the sky at grazing angles, as strong
    // as the scene's reflection intensity says.
    vec3 specular = (vSpec.rgb * sh + pool * 0.3) * gloss + uSkyHorizon.rgb * (vSpec.a * (0.03 + 0.45 * gloss));
    vec3 color = albedo * diffuse + specular;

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
    float fade = clamp(1.0 - (vHeight + 1.0) * 0.5, 0.0, 1.0);
    float column = mix(1.0, fade * sqrt(fade), vGlow.y);
    float a = clamp(vColor.a * column * vGlow.x * mix(1.0, 0.55 + 0.9 * vGlow.z, vGlow.y), 0.0, 1.0);
    fragColor = vec4(mix(uFogColor.rgb, color, vFog) * a + emission * (column * vGlow.x * vFog), a);
#else
    fragColor = vec4(mix(uFogColor.rgb, color + emission, vFog), 1.0);
#endif
}
)";

// Attribute locations 3, 4, 5 and 9 match those of the instanced world vertex shader, so one
// instance layout can feed both; move them together. Bit 16 of the flag word in iParams2.w marks
// an instance that casts nothing. Each of its vertices lands on the same point with z = -2 and w =
// 1, outside the clip range of -w to w, so it costs no pixels. The position must be worked out as
// in the world shader, or shadows would part from their objects.
const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uLightViewProj;
#ifdef STATIC
// The static casters are in world space already, and only those that cast are listed.
void main() {
    gl_Position = uLightViewProj * vec4(aPos, 1.0);
}
#else
layout(location = 3) in vec4 iRow0;
layout(location = 4) in vec4 iRow1;
layout(location = 5) in vec4 iRow2;
layout(location = 9) in vec4 iParams2;
void main() {
    vec4 p = vec4(aPos, 1.0);
    vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
    // Instances that cast no shadow go behind the near plane and are clipped away.
    gl_Position = (int(iParams2.w + 0.5) & 16) != 0 ? vec4(0.0, 0.0, -2.0, 1.0) : uLightViewProj * vec4(world, 1.0);
}
#endif
)";

// Nothing is written here because the depth comes from gl_Position through the fixed depth test,
// and the shadow framebuffers have no colour attachment to receive an output.
const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

// The sky's gradient on a dome, worked out per corner: it changes with height alone, and the rings
// are close where it changes fast (the horizon's haze), so the pixels only interpolate it.
const char* const kSkyVertex = R"(#version 330 core
layout(location = 0) in vec3 aDir;
@FRAME@
out vec3 vColor;
void main() {
    vColor = skyColor(aDir);
    gl_Position = (uViewProj * vec4(uCamPos.xyz + aDir, 1.0)).xyww;  // on the far plane
}
)";

// The colour arrives with the fog's haze already mixed in by skyColor(), so no fog is applied
// again here. Alpha is 1 because the dome is an opaque background, unlike the stars and the halo,
// which are added to it.
const char* const kSkyFragment = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
}
)";

// Stars: one point each, twinkling slowly, fading into the haze; added over the dome.
const char* const kStarVertex = R"(#version 330 core
layout(location = 0) in vec3 aDir;
layout(location = 1) in vec4 aStar;  // size in radians, phase, speed, warmth
@FRAME@
uniform float uPixelsPerRadian;
out vec3 vColor;
void main() {
    float twinkle = 0.6 + 0.8 * abs(fract(aStar.y + uCamPos.w * aStar.z) - 0.5);
    float fade = clamp(aDir.y * 4.0 - 0.2, 0.0, 1.0) * uSkyTop.w * (1.0 - uFogColor.w * 0.35);
    // A dot smaller than a pixel takes one, as dim as the share of it it would cover.
    float px = aStar.x * uPixelsPerRadian;
    vColor = mix(vec3(0.75, 0.82, 1.0), vec3(1.0, 0.9, 0.75), aStar.w) * (twinkle * fade * min(px * px, 1.0));
    gl_PointSize = max(px, 1.0);
    gl_Position = (uViewProj * vec4(uCamPos.xyz + aDir, 1.0)).xyww;
}
)";

// gl_PointCoord runs from 0 to 1 across the point and is moved to -1 to 1, so brightness falls as
// 1 - r²: full in the centre, 0.75 halfway out, and held at 0 in the corners, which makes the
// square point round. Alpha 0 under premultiplied blending means the star adds light and hides
// nothing. A star of half a pixel is drawn as one pixel whose colour the vertex stage has already
// cut to a quarter, so no size correction belongs here.
const char* const kStarFragment = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() {
    vec2 c = gl_PointCoord * 2.0 - 1.0;
    float k = max(0.0, 1.0 - dot(c, c));
    fragColor = vec4(vColor * k, 0.0);
}
)";

// The moon (or the sun by day) where the main light comes from, with a soft halo: one quad round it.
const char* const kMoonVertex = R"(#version 330 core
@FRAME@
out vec3 vDir;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) - 1.0;
    vec3 f = normalize(uSunDir.xyz);
    vec3 r = normalize(cross(abs(f.y) > 0.99 ? vec3(0.0, 0.0, 1.0) : vec3(0.0, 1.0, 0.0), f));
    vec3 u = cross(f, r);
    vDir = f + (r * corner.x + u * corner.y) * 0.37;  // the halo ends 20 degrees out
    gl_Position = (uViewProj * vec4(uCamPos.xyz + vDir, 1.0)).xyww;
}
)";

// m is the cosine of the angle to the light, which holds only while uSunDir has unit length. The
// disc is solid within about 1.3 degrees and fades out by 1.7. The halo's k rises from 0 at m =
// 0.94, about 20 degrees out, to 1 in the centre, so it ends just inside the quad of the vertex
// stage; a wider halo needs a larger quad or its edge would show. Both vanish once the light's y
// drops below -0.05. Since the halo adds nothing to alpha, the sky stays visible through it.
const char* const kMoonFragment = R"(#version 330 core
@FRAME@
in vec3 vDir;
out vec4 fragColor;
void main() {
    vec3 d = normalize(vDir);
    float night = uAmbientSky.w;
    float m = dot(d, uSunDir.xyz);
    float above = step(0.0, uSunDir.y + 0.05);
    float disc = smoothstep(0.99955, 0.99975, m) * above;
    float k = max(m - 0.94, 0.0) * 16.6667;
    float k2 = k * k;
    vec3 body = mix(vec3(1.0, 0.95, 0.82), vec3(0.92, 0.94, 1.0), night);
    // Premultiplied: the disc covers the sky behind it, the halo adds to it.
    fragColor = vec4(body * mix(1.6, 1.0, night) * disc + body * (k2 * (0.04 + 0.25 * k2 * k2 * k2) * above), disc);
}
)";

// The corner offset is added in eye space, after the view matrix, so the quad faces the camera
// however that turns. vCorner is the offset divided by its larger component: (2, -2) becomes (1,
// -1), which gives the fragment stage a range that does not depend on size; the 1e-6 keeps a zero
// offset from dividing by zero. Additive corners move towards the eye by half their length, at
// most 1 m, so an offset of (0.5, 0.5) moves about 0.35 m. This must come before the sideways
// offset, so that the direction is still the centre's and all corners of a quad shift alike.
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
    vCorner = aCorner.xy / max(max(abs(aCorner.x), abs(aCorner.y)), 1e-6);
    // Halos sit a little towards the eye so the lamp head does not cut them.
    eye.xyz += normalize(-eye.xyz) * min(len * 0.5, 1.0) * aCorner.z;
    eye.xy += aCorner.xy;
    vColor = aColor;
    vAdd = aCorner.z;
    vFog = fogFactor(length(eye.xyz));
    gl_Position = uProj * eye;
}
)";

// The falloff is (1 - r²)², about 0.56 halfway to the edge and 0 from r = 1 outwards, so the
// quad's corners never show. Fog acts differently on the two kinds: additive light only dims, as
// mixing in the fog's colour would make a distant halo brighten the haze, while ordinary sprites
// turn towards the fog colour and keep their alpha. With premultiplied blending both kinds can go
// through one blend state. vAdd is interpolated, so all corners of a quad must carry the same
// value for the 0.5 test to hold across it.
const char* const kBillboardFragment = R"(#version 330 core
@FRAME@
in vec2 vCorner;
in vec4 vColor;
in float vAdd;
in float vFog;
out vec4 fragColor;
void main() {
    float soft = max(1.0 - dot(vCorner, vCorner), 0.0);
    float a = vColor.a * soft * soft;
    // Premultiplied: additive light keeps no alpha, so it only ever brightens what is behind it.
    vec3 rgb = vAdd > 0.5 ? vColor.rgb * a * vFog : mix(uFogColor.rgb, vColor.rgb, vFog) * a;
    fragColor = vec4(rgb, a * (1.0 - vAdd));
}
)";

// Builds its corners from gl_VertexID and needs no vertex buffer. Vertices 0, 1 and 2 give p =
// (0,0), (2,0) and (0,2), which land at (-1,-1), (3,-1) and (-1,3): one triangle that covers the
// screen without a diagonal seam. At the screen's far edges p is 1, so vUv there equals uScale;
// with 0.7 the picture is read from the lower left 70 percent of each side and stretched over the
// screen.
const char* const kPresentVertex = R"(#version 330 core
uniform vec2 uScale;  // the share of the texture the picture fills
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p * uScale;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Any smoothing when the picture is enlarged comes from the texture's own filter setting. Adding
// tone or colour work here would turn the copy into an ordinary shaded pass and lose that fast
// path.
const char* const kPresentFragment = R"(#version 330 core
uniform sampler2D uScene;
in vec2 vUv;
out vec4 fragColor;
void main() {
    // A plain copy of a texture, which the software rasteriser has a fast path for.
    fragColor = texture(uScene, vUv);
}
)";

// Positions are pixels from the top left, so y is flipped: on a 1920 by 1080 screen, (960, 270)
// becomes (0, 0.5). aMode below 0.5 places aUv inside the sprite area, up to 1.5 inside the font
// area, and above that uses aUv as it is, already in coordinates of the whole texture. An area
// holds offset and scale in turn, hence xz for the offsets and yw for the scales. The vertices of
// a triangle must share one mode, or its coordinates would run from one atlas into the other.
const char* const kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
uniform vec2 uScreen;
uniform vec4 uSpriteArea;  // where the sprite atlas and the font atlas sit in the one texture:
uniform vec4 uFontArea;    // u offset, u scale, v offset, v scale
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 area = aMode < 0.5 ? uSpriteArea : uFontArea;
    vUv = aMode > 1.5 ? aUv : area.xz + area.yw * aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// There is no branch on the mode, because the vertex stage has already turned it into coordinates
// of the one texture, so sprites and text can mix in a single draw. A plain coloured shape has no
// path of its own: its coordinates must point at white, opaque texels. The colour is not
// multiplied by its alpha here, unlike in the world's blended shaders, so the blend state has to
// suit that.
const char* const kUiFragment = R"(#version 330 core
uniform sampler2D uAtlas;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uAtlas, vUv);
}
)";

}  // namespace nr::render::shaders
