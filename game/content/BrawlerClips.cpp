/*
 * Builds the fighters' animation clips in code and wires them into state machines, one for the
 * player and two for the enemies. Clip functions fill an AnimationClip with timed bone poses in
 * degrees and hips offsets, and put named events on the attacks. The builders add the movement
 * clips and their blend state first, because the actions need that state's index to return to.
 * States keep bare pointers to clips the controller holds, so those clips must not move while the
 * controller is in use. The public functions build a controller on the first call and hand out the
 * same one afterwards.
 */
#include "game/content/BrawlerClips.h"

#include "engine/anim/Humanoid.h"

#include <string>

namespace game::brawler {

using namespace engine;

namespace {

using B = HumanBone;
using Keys = std::vector<BoneKey>;

// Sign conventions of the rest skeleton (limbs hang along −y, the body faces +z):
//   upper arm / upper leg x < 0 swings the limb forward; lower leg x > 0 bends the knee;
//   lower arm x < 0 bends the elbow forward; upper arm R z > 0 (L z < 0) lifts it sideways;
//   spine x > 0 leans forward; hips y turns the body.

AnimationEvent Ev(float t, const char* fn, int i = 0) {
    // The time is in seconds from the start of the clip, so clips of variable length scale it by
    // their length before calling. Only "SetTrailParent" is given a number that matters, the limb;
    // "HitEvent" and "TrailIdle" leave it at the default 0.
    AnimationEvent e;
    e.time = t;
    e.functionName = fn;
    e.intParameter = i;
    return e;
}

// Fists up, knees soft: the fighting stance every clip starts from and returns to.
Keys Guard() {
    // Angles are degrees from the rest pose. The second triple on the hips is an offset, here 0.03
    // down, which goes with the slightly bent knees. Changing this pose moves the start and end of
    // the one-shot clips together, so they keep meeting at the same stance.
    return {{B::UpperArmL, {-40, 0, -12}},       {B::LowerArmL, {-110, 0, 0}},
            {B::UpperArmR, {-40, 0, 12}},        {B::LowerArmR, {-110, 0, 0}},
            {B::UpperLegL, {-12, 0, 0}},         {B::LowerLegL, {18, 0, 0}},
            {B::UpperLegR, {-8, 0, 0}},          {B::LowerLegR, {14, 0, 0}},
            {B::Hips, {0, 0, 0}, {0, -0.03f, 0}}};
}

// Breathing in the guard: the second key bends elbows and knees a little more, leans the spine by
// 4 degrees and lowers the hips from -0.03 to -0.06.
AnimationClip Idle() {
    // The last key is at 1.0 of 2.0 seconds. The way back to the guard is left to the looping of
    // the clip, so the keys alone do not close the cycle.
    AnimationClip c("Idle", 2.0f, true);
    c.Key(0.0f, Guard());
    c.Key(1.0f, {{B::UpperArmL, {-44, 0, -12}},
                 {B::LowerArmL, {-115, 0, 0}},
                 {B::UpperArmR, {-44, 0, 12}},
                 {B::LowerArmR, {-115, 0, 0}},
                 {B::UpperLegL, {-14, 0, 0}},
                 {B::LowerLegL, {24, 0, 0}},
                 {B::UpperLegR, {-10, 0, 0}},
                 {B::LowerLegR, {20, 0, 0}},
                 {B::Spine, {4, 0, 0}},
                 {B::Hips, {0, 0, 0}, {0, -0.06f, 0}}});
    return c;
}

// A gait cycle: legs swing `legDeg` each way, arms counter-swing, knees bend on the pass.
AnimationClip Gait(const char* name, float length, float legDeg, float armDeg, float lean,
                   float bob, float direction) {
    // The four keys are a quarter cycle apart, and the second half repeats the first with left and
    // right exchanged. Keep the pairs 0 and 0.5, and 0.25 and 0.75, mirrored when editing, or the
    // fighter limps.
    AnimationClip c(name, length, true);
    // The direction flips only the swing of legs and arms. Knee bends below use the plain legDeg,
    // because a knee angle must stay positive: WalkBack has legDeg 22 and direction -1, so l is
    // -22 while the knee still bends by 22 * 0.9 = 19.8.
    const float l = legDeg * direction, a = armDeg * direction;
    // A strong arm swing means running, with the elbows folded. Run passes 45 and gets -80; Walk
    // with 20, Charge with 15 and WalkBack with 5 get the loose -25.
    const float elbow = armDeg > 30.0f ? -80.0f : -25.0f;
    // Contact pose, both feet apart. With direction 1 the left leg is forward and nearly straight,
    // the right one trails with its knee already folding, and the arms swing opposite to the legs.
    // For Walk that is -25 and 25 at the hips and 22.5 at the right knee.
    c.Key(0.0f, {{B::UpperLegL, {-l, 0, 0}},
                 {B::LowerLegL, {10, 0, 0}},
                 {B::UpperLegR, {l, 0, 0}},
                 {B::LowerLegR, {legDeg * 0.9f, 0, 0}},
                 {B::UpperArmL, {a, 0, -6}},
                 {B::LowerArmL, {elbow, 0, 0}},
                 {B::UpperArmR, {-a, 0, 6}},
                 {B::LowerArmR, {elbow, 0, 0}},
                 {B::Spine, {lean, 0, 0}},
                 {B::Hips, {0, 0, 0}, {0, 0, 0}}});
    // Passing pose: both thighs are vertical, and the right knee bends most, so that this foot
    // clears the ground on its way through. For Run the right knee is at 50 * 1.2 = 60 and the
    // left at 15. The hips rise by bob here, which gives two rises a cycle together with the key
    // at 0.75.
    c.Key(length * 0.25f, {{B::UpperLegL, {0, 0, 0}},
                           {B::LowerLegL, {legDeg * 0.3f, 0, 0}},
                           {B::UpperLegR, {0, 0, 0}},
                           {B::LowerLegR, {legDeg * 1.2f, 0, 0}},
                           {B::UpperArmL, {0, 0, -6}},
                           {B::LowerArmL, {elbow, 0, 0}},
                           {B::UpperArmR, {0, 0, 6}},
                           {B::LowerArmR, {elbow, 0, 0}},
                           {B::Spine, {lean, 0, 0}},
                           {B::Hips, {0, 0, 0}, {0, bob, 0}}});
    // The contact pose again with the sides exchanged: the trailing left knee now takes the 0.9
    // bend and the right leg reaches out.
    c.Key(length * 0.5f, {{B::UpperLegL, {l, 0, 0}},
                          {B::LowerLegL, {legDeg * 0.9f, 0, 0}},
                          {B::UpperLegR, {-l, 0, 0}},
                          {B::LowerLegR, {10, 0, 0}},
                          {B::UpperArmL, {-a, 0, -6}},
                          {B::LowerArmL, {elbow, 0, 0}},
                          {B::UpperArmR, {a, 0, 6}},
                          {B::LowerArmR, {elbow, 0, 0}},
                          {B::Spine, {lean, 0, 0}},
                          {B::Hips, {0, 0, 0}, {0, 0, 0}}});
    // The left leg passes now. No key follows at the full length, so the last quarter runs back to
    // the first pose through the looping of the clip.
    c.Key(length * 0.75f, {{B::UpperLegL, {0, 0, 0}},
                           {B::LowerLegL, {legDeg * 1.2f, 0, 0}},
                           {B::UpperLegR, {0, 0, 0}},
                           {B::LowerLegR, {legDeg * 0.3f, 0, 0}},
                           {B::UpperArmL, {0, 0, -6}},
                           {B::LowerArmL, {elbow, 0, 0}},
                           {B::UpperArmR, {0, 0, 6}},
                           {B::LowerArmR, {elbow, 0, 0}},
                           {B::Spine, {lean, 0, 0}},
                           {B::Hips, {0, 0, 0}, {0, bob, 0}}});
    return c;
}

// Side steps with the guard up: the leading leg opens, the other closes.
AnimationClip Strafe(const char* name, float side) {
    // Both strafes last 0.8 seconds and pass through the guard at 0 and 0.4, so one loop holds an
    // opening step and a closing step of equal time.
    AnimationClip c(name, 0.8f, true);
    // The sign of side sets the sign of the sideways angle. StrafeRight has side 1 and open 22, so
    // at 0.2 the right thigh gets 22 degrees and the left 22 * 0.3 = 6.6; at 0.6 both get 22 * 0.2
    // = 4.4.
    const float open = 22.0f * side;
    c.Key(0.0f, Guard());
    c.Key(0.2f, {{B::UpperArmL, {-40, 0, -12}},
                 {B::LowerArmL, {-110, 0, 0}},
                 {B::UpperArmR, {-40, 0, 12}},
                 {B::LowerArmR, {-110, 0, 0}},
                 {B::UpperLegL, {-10, 0, side < 0 ? -open : open * 0.3f}},
                 {B::LowerLegL, {25, 0, 0}},
                 {B::UpperLegR, {-10, 0, side > 0 ? open : -open * 0.3f}},
                 {B::LowerLegR, {25, 0, 0}},
                 {B::Hips, {0, 0, 0}, {0, 0.02f, 0}}});
    c.Key(0.4f, Guard());
    // The closing step uses the same small angle for both thighs, with less knee bend than the
    // opening one, and the hips dip by 0.02 where they rose before.
    c.Key(0.6f, {{B::UpperArmL, {-40, 0, -12}},
                 {B::LowerArmL, {-110, 0, 0}},
                 {B::UpperArmR, {-40, 0, 12}},
                 {B::LowerArmR, {-110, 0, 0}},
                 {B::UpperLegL, {-10, 0, open * 0.2f}},
                 {B::LowerLegL, {15, 0, 0}},
                 {B::UpperLegR, {-10, 0, open * 0.2f}},
                 {B::LowerLegR, {15, 0, 0}},
                 {B::Hips, {0, 0, 0}, {0, -0.02f, 0}}});
    return c;
}

// A jumping front kick with the right (`right` true) or left leg.
AnimationClip FrontKick(const char* name, bool right, float height, float length, int limb) {
    // The limb is not derived from the leg chosen: the caller must pass 2 with the right leg and 3
    // with the left, or the trail follows the wrong foot.
    AnimationClip c(name, length, false);
    // From here on the poses speak of the kicking and the tucked leg, so one set of numbers serves
    // both sides. The arms and spine are symmetrical and need no exchange.
    const B kickUpper = right ? B::UpperLegR : B::UpperLegL;
    const B kickLower = right ? B::LowerLegR : B::LowerLegL;
    const B tuckUpper = right ? B::UpperLegL : B::UpperLegR;
    const B tuckLower = right ? B::LowerLegL : B::LowerLegR;
    c.Key(0.0f, Guard());
    // The chamber: the knee is drawn up and folded to 110 so that the next key can snap it open.
    // The hips are already at 60 percent of the jump height.
    c.Key(length * 0.2f, {{kickUpper, {-70, 0, 0}},
                          {kickLower, {110, 0, 0}},
                          {tuckUpper, {-30, 0, 0}},
                          {tuckLower, {60, 0, 0}},
                          {B::UpperArmL, {-30, 0, -40}},
                          {B::LowerArmL, {-90, 0, 0}},
                          {B::UpperArmR, {-30, 0, 40}},
                          {B::LowerArmR, {-90, 0, 0}},
                          {B::Spine, {-8, 0, 0}},
                          {B::Hips, {0, 0, 0}, {0, height * 0.6f, 0}}});
    // The impact pose at the top of the jump: the thigh is just above horizontal, the knee almost
    // straight and the other leg tucked. "HitEvent" below uses the same 0.42, so change both
    // together, or the blow lands before or after the leg is extended.
    c.Key(length * 0.42f, {{kickUpper, {-100, 0, 0}},
                           {kickLower, {5, 0, 0}},
                           {tuckUpper, {-45, 0, 0}},
                           {tuckLower, {95, 0, 0}},
                           {B::UpperArmL, {-20, 0, -70}},
                           {B::LowerArmL, {-40, 0, 0}},
                           {B::UpperArmR, {-20, 0, 70}},
                           {B::LowerArmR, {-40, 0, 0}},
                           {B::Spine, {-18, 0, 0}},
                           {B::Head, {10, 0, 0}},
                           {B::Hips, {0, 0, 0}, {0, height, 0.1f}}});
    c.Key(length * 0.7f, {{kickUpper, {-40, 0, 0}},
                          {kickLower, {70, 0, 0}},
                          {tuckUpper, {-20, 0, 0}},
                          {tuckLower, {40, 0, 0}},
                          {B::UpperArmL, {-35, 0, -30}},
                          {B::LowerArmL, {-100, 0, 0}},
                          {B::UpperArmR, {-35, 0, 30}},
                          {B::LowerArmR, {-100, 0, 0}},
                          {B::Hips, {0, 0, 0}, {0, height * 0.3f, 0}}});
    c.Key(length, Guard());
    // For AirKick, 0.9 seconds long, the trail starts at 0.09, the hit comes at 0.378 and the
    // trail ends at 0.675, after the leg has begun to fold again.
    c.Event(Ev(length * 0.1f, "SetTrailParent", limb));
    c.Event(Ev(length * 0.42f, "HitEvent"));
    c.Event(Ev(length * 0.75f, "TrailIdle"));
    return c;
}

// A spinning roundhouse: the body turns a full circle, the kicking leg out sideways.
AnimationClip Roundhouse(const char* name, bool right, float length, float height, int limb,
                         float impactFraction) {
    // As in FrontKick, the caller has to pass the limb that matches the leg. The impact fraction
    // places only the event; the poses stay at fixed shares of the length.
    AnimationClip c(name, length, false);
    const B upper = right ? B::UpperLegR : B::UpperLegL;
    const B lower = right ? B::LowerLegR : B::LowerLegL;
    // Mirrors the spin, the sideways lift of the leg and the lean of the spine, so that the body
    // turns and tilts to suit the kicking leg.
    const float side = right ? 1.0f : -1.0f;
    c.Key(0.0f, Guard());
    // Three keys of 120 degrees make up the full circle. One key at 360 would be the same facing
    // as the start and show no turn at all; steps below 180 leave the direction clear.
    for (int i = 1; i <= 3; ++i) {
        // The factor 0.8 squeezes the turn into the first 60 percent of the clip, at 0.2, 0.4 and
        // 0.6 of the length. For AirKick2 with 0.75 seconds that is 0.15, 0.3 and 0.45, and the
        // rest is for landing in the guard.
        const float f = static_cast<float>(i) / 4.0f;
        // The middle key is the top of the jump with the leg highest; the keys before and after it
        // get 70 percent. With height 0.3 the hips go 0.21, 0.3, 0.21.
        const float lift = i == 2 ? 1.0f : 0.7f;
        c.Key(length * f * 0.8f,
              {{B::Hips, {0, -side * 120.0f * static_cast<float>(i), 0}, {0, height * lift, 0}},
               {upper, {-20, 0, side * 85.0f * lift}},
               {lower, {10, 0, 0}},
               {B::UpperLegL, right ? glm::vec3(-20, 0, 0) : glm::vec3(-20, 0, -85)},
               {B::UpperArmL, {-10, 0, -60}},
               {B::LowerArmL, {-60, 0, 0}},
               {B::UpperArmR, {-10, 0, 60}},
               {B::LowerArmR, {-60, 0, 0}},
               {B::Spine, {0, 0, -side * 25.0f}}});
    }
    c.Key(length, Guard());
    c.Event(Ev(length * 0.08f, "SetTrailParent", limb));
    // AirKick2 passes 0.45, so the hit comes at 0.3375 seconds, shortly after the middle key at
    // 0.3, while the leg is still out.
    c.Event(Ev(length * impactFraction, "HitEvent"));
    c.Event(Ev(length * 0.8f, "TrailIdle"));
    return c;
}

// A lunging straight punch with the right arm.
AnimationClip Punch(const char* name, float length, float impactFraction, bool trail) {
    // The impact fraction places both a key and the event, so it must lie between 0.25 and 0.75,
    // the neighbouring keys, to keep the poses in order. The callers use 0.5 and 0.45.
    AnimationClip c(name, length, false);
    c.Key(0.0f, Guard());
    // Wind-up: the fist is cocked with the elbow at 130, and the spine turns by 20 to draw the
    // right shoulder back, while the left foot steps forward.
    c.Key(length * 0.25f, {{B::UpperArmR, {-30, 0, 25}},
                           {B::LowerArmR, {-130, 0, 0}},
                           {B::UpperArmL, {-60, 0, -10}},
                           {B::LowerArmL, {-100, 0, 0}},
                           {B::Spine, {-5, 20, 0}},
                           {B::UpperLegL, {-30, 0, 0}},
                           {B::LowerLegL, {30, 0, 0}},
                           {B::UpperLegR, {10, 0, 0}},
                           {B::LowerLegR, {20, 0, 0}}});
    // The blow: the arm is level and nearly straight. The spine swings from 20 to -25 and the hips
    // add -20, which brings the right shoulder forward, and the hips move 0.15 ahead for the
    // lunge.
    c.Key(length * impactFraction, {{B::UpperArmR, {-92, 0, 0}},
                                    {B::LowerArmR, {-3, 0, 0}},
                                    {B::UpperArmL, {-30, 0, -15}},
                                    {B::LowerArmL, {-120, 0, 0}},
                                    {B::Spine, {18, -25, 0}},
                                    {B::Head, {-10, 10, 0}},
                                    {B::UpperLegL, {-45, 0, 0}},
                                    {B::LowerLegL, {40, 0, 0}},
                                    {B::UpperLegR, {20, 0, 0}},
                                    {B::LowerLegR, {15, 0, 0}},
                                    {B::Hips, {0, -20, 0}, {0, -0.08f, 0.15f}}});
    // The recovery has the arm half withdrawn and the hips most of the way back, so the return to
    // the guard is not one long jump from full reach.
    c.Key(length * 0.75f, {{B::UpperArmR, {-70, 0, 10}},
                           {B::LowerArmR, {-60, 0, 0}},
                           {B::Spine, {8, -10, 0}},
                           {B::UpperLegL, {-25, 0, 0}},
                           {B::LowerLegL, {30, 0, 0}},
                           {B::Hips, {0, -10, 0}, {0, -0.04f, 0.05f}}});
    c.Key(length, Guard());
    // Only the player's punch has a trail. Both trail events hang on the same flag, so a trail
    // that is started is also ended.
    if (trail)
        c.Event(Ev(length * 0.15f, "SetTrailParent", 0));
    c.Event(Ev(length * impactFraction, "HitEvent"));
    if (trail)
        c.Event(Ev(length * 0.8f, "TrailIdle"));
    return c;
}

// Crouch and hammer the ground with the right fist: the attack on thin air.
AnimationClip GroundPunch() {
    // Times here are plain seconds, not shares of the length: a new length means moving the keys
    // and events by hand.
    AnimationClip c("GroundPunch", 0.5f, false);
    c.Key(0.0f, Guard());
    c.Key(0.15f, {{B::UpperArmR, {-160, 0, 10}},
                  {B::LowerArmR, {-40, 0, 0}},
                  {B::Hips, {0, 0, 0}, {0, 0.05f, 0}}});
    // The lowest point, with the hips 0.35 down and the left knee deeply bent. The arm's -45
    // cancels the 45 degree lean of the spine, so an arm carried by the spine points straight at
    // the ground. "HitEvent" is set to the same 0.25.
    c.Key(0.25f, {{B::UpperArmR, {-45, 0, 5}},
                  {B::LowerArmR, {0, 0, 0}},
                  {B::Spine, {45, 0, 0}},
                  {B::UpperLegL, {-70, 0, 0}},
                  {B::LowerLegL, {100, 0, 0}},
                  {B::UpperLegR, {-20, 0, 0}},
                  {B::LowerLegR, {110, 0, 0}},
                  {B::Hips, {0, 0, 0}, {0, -0.35f, 0}}});
    c.Key(0.5f, Guard());
    c.Event(Ev(0.05f, "SetTrailParent", 0));
    c.Event(Ev(0.25f, "HitEvent"));
    c.Event(Ev(0.4f, "TrailIdle"));
    return c;
}

// The final blow: a high spinning jump kick, held long enough for the slow motion.
AnimationClip Special() {
    // Times are plain seconds. The spin goes in steps of 120 degrees as in Roundhouse, with the
    // crouch before it and the landing after it keyed separately.
    AnimationClip c("Special1", 1.4f, false);
    c.Key(0.0f, Guard());
    // The crouch before the take-off: the hips drop 0.25 so that the leap to 0.6 in the next key
    // reads as a jump.
    c.Key(0.25f, {{B::UpperLegL, {-60, 0, 0}},
                  {B::LowerLegL, {100, 0, 0}},
                  {B::UpperLegR, {-50, 0, 0}},
                  {B::LowerLegR, {100, 0, 0}},
                  {B::Spine, {20, 0, 0}},
                  {B::UpperArmL, {20, 0, -30}},
                  {B::UpperArmR, {20, 0, 30}},
                  {B::Hips, {0, 0, 0}, {0, -0.25f, 0}}});
    c.Key(0.5f, {{B::Hips, {0, -120, 0}, {0, 0.6f, 0}},
                 {B::UpperLegL, {-80, 0, 0}},
                 {B::LowerLegL, {120, 0, 0}},
                 {B::UpperLegR, {-40, 0, 0}},
                 {B::LowerLegR, {90, 0, 0}},
                 {B::UpperArmL, {-10, 0, -80}},
                 {B::UpperArmR, {-10, 0, 80}}});
    // The top of the jump at 0.75, with the right leg opened to the side on the way round.
    c.Key(0.7f, {{B::Hips, {0, -240, 0}, {0, 0.75f, 0}},
                 {B::UpperLegR, {-95, 0, 30}},
                 {B::LowerLegR, {0, 0, 0}},
                 {B::UpperLegL, {-40, 0, 0}},
                 {B::LowerLegL, {100, 0, 0}},
                 {B::UpperArmL, {-10, 0, -80}},
                 {B::UpperArmR, {-10, 0, 80}},
                 {B::Spine, {-15, 0, 0}}});
    // The circle closes here and the body faces forward again, with the right leg straight ahead.
    // This is the impact pose, and "HitEvent" shares its 0.85.
    c.Key(0.85f, {{B::Hips, {0, -360, 0}, {0, 0.6f, 0.1f}},
                  {B::UpperLegR, {-105, 0, 0}},
                  {B::LowerLegR, {0, 0, 0}},
                  {B::UpperLegL, {-30, 0, 0}},
                  {B::LowerLegL, {90, 0, 0}},
                  {B::UpperArmL, {-20, 0, -70}},
                  {B::UpperArmR, {-20, 0, 70}},
                  {B::Spine, {-20, 0, 0}}});
    // Landing in a crouch. Yaw 0 is the same facing as the -360 of the key before, so no visible
    // turn is meant between the two.
    c.Key(1.1f, {{B::UpperLegL, {-50, 0, 0}},
                 {B::LowerLegL, {80, 0, 0}},
                 {B::UpperLegR, {-30, 0, 0}},
                 {B::LowerLegR, {70, 0, 0}},
                 {B::Hips, {0, 0, 0}, {0, -0.2f, 0}}});
    c.Key(1.4f, Guard());
    // Limb 2 is the right foot, the one that strikes. The trail runs from just before the lowest
    // point of the crouch until just after the landing.
    c.Event(Ev(0.2f, "SetTrailParent", 2));
    c.Event(Ev(0.85f, "HitEvent"));
    c.Event(Ev(1.15f, "TrailIdle"));
    return c;
}

// A quick hop back and aside, out of the enemy's line.
AnimationClip Dodge() {
    // There are no events: nothing here strikes. The hips move only back and up or down; the
    // sideways part is made of the 25 degree turn and the tilts of hips and spine.
    AnimationClip c("Dodge", 0.45f, false);
    c.Key(0.0f, Guard());
    c.Key(0.15f, {{B::Hips, {0, 25, -10}, {0, 0.08f, -0.2f}},
                  {B::Spine, {-20, 0, 10}},
                  {B::UpperLegL, {-40, 0, -10}},
                  {B::LowerLegL, {70, 0, 0}},
                  {B::UpperLegR, {10, 0, 15}},
                  {B::LowerLegR, {40, 0, 0}},
                  {B::UpperArmL, {-60, 0, -30}},
                  {B::LowerArmL, {-100, 0, 0}},
                  {B::UpperArmR, {-20, 0, 50}},
                  {B::LowerArmR, {-60, 0, 0}}});
    // The landing on bent knees, with the hips 0.1 low and still 0.1 back. The guard at 0.45
    // brings the offset back to the start, so the clip itself leaves no lasting shift of position.
    c.Key(0.3f, {{B::Hips, {0, 10, 0}, {0, -0.1f, -0.1f}},
                 {B::UpperLegL, {-40, 0, 0}},
                 {B::LowerLegL, {70, 0, 0}},
                 {B::UpperLegR, {-30, 0, 0}},
                 {B::LowerLegR, {60, 0, 0}},
                 {B::UpperArmL, {-50, 0, -12}},
                 {B::LowerArmL, {-110, 0, 0}},
                 {B::UpperArmR, {-50, 0, 12}},
                 {B::LowerArmR, {-110, 0, 0}}});
    c.Key(0.45f, Guard());
    return c;
}

// Knocked back by a blow: chest and head snap back, arms fly up, then recover.
AnimationClip HitReaction() {
    // The snap takes 0.1 seconds and the recovery 0.4, so the blow reads as sharp. The player and
    // both enemy controllers use this clip.
    AnimationClip c("Hit", 0.5f, false);
    c.Key(0.0f, Guard());
    c.Key(0.1f, {{B::Spine, {-28, 8, 0}},
                 {B::Head, {-25, 0, 0}},
                 {B::UpperArmL, {-70, 0, -40}},
                 {B::LowerArmL, {-40, 0, 0}},
                 {B::UpperArmR, {-70, 0, 40}},
                 {B::LowerArmR, {-40, 0, 0}},
                 {B::UpperLegL, {-25, 0, 0}},
                 {B::LowerLegL, {35, 0, 0}},
                 {B::UpperLegR, {15, 0, 0}},
                 {B::LowerLegR, {25, 0, 0}},
                 {B::Hips, {8, 0, 0}, {0, -0.05f, -0.1f}}});
    c.Key(0.5f, Guard());
    return c;
}

// Falls flat: backwards for a death, face down for a knock-out; the end pose holds.
AnimationClip Fall(const char* name, float length, bool backwards, float hipsHeight) {
    // hipsHeight must be the standing height of the hips, because the last keys subtract it to
    // bring the body down to the floor.
    AnimationClip c(name, length, false);
    // The sign reverses the pitch of hips, spine, head and arms and the slide along z. Knee angles
    // carry no sign, since a knee bends one way only.
    const float s = backwards ? -1.0f : 1.0f;
    c.Key(0.0f, Guard());
    // The knees give way first: the hips drop by 45 percent of their height and tip by 30 degrees
    // before the body goes flat. They slide against the direction of the fall, so the body does
    // not land wholly to one side of where it stood.
    c.Key(length * 0.35f, {{B::Hips, {s * 30, 0, 0}, {0, -hipsHeight * 0.45f, -s * 0.15f}},
                           {B::Spine, {s * 15, 0, 0}},
                           {B::Head, {-s * 20, 0, 0}},
                           {B::UpperArmL, {-s * 90, 0, -40}},
                           {B::LowerArmL, {-30, 0, 0}},
                           {B::UpperArmR, {-s * 90, 0, 40}},
                           {B::LowerArmR, {-30, 0, 0}},
                           {B::UpperLegL, {-50, 0, 0}},
                           {B::LowerLegL, {90, 0, 0}},
                           {B::UpperLegR, {-40, 0, 0}},
                           {B::LowerLegR, {80, 0, 0}}});
    // The body is all but flat, 88 of 90 degrees, with the hips 0.14 above the floor. The last
    // fifth of the clip settles it.
    c.Key(length * 0.8f, {{B::Hips, {s * 88, 0, 0}, {0, -hipsHeight + 0.14f, -s * 0.35f}},
                          {B::Spine, {0, 0, 0}},
                          {B::Head, {-s * 10, 25, 0}},
                          {B::UpperArmL, {-s * 150, 0, -50}},
                          {B::LowerArmL, {-20, 0, 0}},
                          {B::UpperArmR, {-s * 150, 0, 50}},
                          {B::LowerArmR, {-20, 0, 0}},
                          {B::UpperLegL, {-5, 0, -8}},
                          {B::LowerLegL, {10, 0, 0}},
                          {B::UpperLegR, {-15, 0, 10}},
                          {B::LowerLegR, {25, 0, 0}}});
    // The final pose keeps the hips 0.12 above the floor to leave room for the thickness of the
    // body. No guard follows, unlike in the other one-shot clips, because the fighter stays down.
    c.Key(length, {{B::Hips, {s * 90, 0, 0}, {0, -hipsHeight + 0.12f, -s * 0.37f}},
                   {B::Head, {-s * 5, 30, 0}},
                   {B::UpperArmL, {-s * 160, 0, -50}},
                   {B::LowerArmL, {-15, 0, 0}},
                   {B::UpperArmR, {-s * 155, 0, 55}},
                   {B::LowerArmR, {-15, 0, 0}},
                   {B::UpperLegL, {0, 0, -8}},
                   {B::UpperLegR, {-10, 0, 10}},
                   {B::LowerLegR, {20, 0, 0}}});
    return c;
}

// Expression idles of the character menu.
AnimationClip Happy() {
    // Arms overhead and a small hop: the second key lifts the hips by 0.12 with bent knees, and
    // the loop brings them down again.
    AnimationClip c("Happy", 0.8f, true);
    c.Key(0.0f, {{B::UpperArmL, {0, 0, -150}},
                 {B::UpperArmR, {0, 0, 150}},
                 {B::LowerArmL, {0, 0, -20}},
                 {B::LowerArmR, {0, 0, 20}},
                 {B::Hips, {0, 0, 0}, {0, 0, 0}}});
    c.Key(0.4f, {{B::UpperArmL, {0, 0, -165}},
                 {B::UpperArmR, {0, 0, 165}},
                 {B::Head, {-10, 0, 0}},
                 {B::UpperLegL, {-15, 0, 0}},
                 {B::LowerLegL, {30, 0, 0}},
                 {B::UpperLegR, {-15, 0, 0}},
                 {B::LowerLegR, {30, 0, 0}},
                 {B::Hips, {0, 0, 0}, {0, 0.12f, 0}}});
    return c;
}

// A tense stance leaning forward. The leg angles are the same in both keys, so the stance holds
// still while arms, spine and head pump and the hips sink slightly.
AnimationClip Angry() {
    AnimationClip c("Angry", 1.2f, true);
    c.Key(0.0f, {{B::UpperArmL, {-20, 0, -30}},
                 {B::LowerArmL, {-120, 0, 0}},
                 {B::UpperArmR, {-20, 0, 30}},
                 {B::LowerArmR, {-120, 0, 0}},
                 {B::Spine, {15, 0, 0}},
                 {B::Head, {10, 0, 0}},
                 {B::UpperLegL, {-20, 0, -10}},
                 {B::LowerLegL, {25, 0, 0}},
                 {B::UpperLegR, {5, 0, 10}},
                 {B::LowerLegR, {15, 0, 0}}});
    c.Key(0.6f, {{B::UpperArmL, {-30, 0, -35}},
                 {B::LowerArmL, {-125, 0, 0}},
                 {B::UpperArmR, {-30, 0, 35}},
                 {B::LowerArmR, {-125, 0, 0}},
                 {B::Spine, {20, 5, 0}},
                 {B::Head, {15, -5, 0}},
                 {B::UpperLegL, {-20, 0, -10}},
                 {B::LowerLegL, {25, 0, 0}},
                 {B::UpperLegR, {5, 0, 10}},
                 {B::LowerLegR, {15, 0, 0}},
                 {B::Hips, {0, 0, 0}, {0, -0.04f, 0}}});
    return c;
}

// The clip is called "Dead" and answers the "dead" trigger, but it is a looping, standing slouch
// for the menu. The fall in battle is the separate "Death"; the two names differ only in spelling
// and must not be exchanged.
AnimationClip Slumped() {
    AnimationClip c("Dead", 2.0f, true);
    c.Key(0.0f, {{B::Spine, {25, 0, 8}},
                 {B::Head, {35, 0, 10}},
                 {B::UpperArmL, {10, 0, -5}},
                 {B::UpperArmR, {10, 0, 5}},
                 {B::UpperLegL, {-10, 0, 0}},
                 {B::LowerLegL, {20, 0, 0}},
                 {B::UpperLegR, {-10, 0, 0}},
                 {B::LowerLegR, {20, 0, 0}}});
    c.Key(1.0f, {{B::Spine, {28, 0, 6}},
                 {B::Head, {40, 0, 12}},
                 {B::UpperArmL, {12, 0, -4}},
                 {B::UpperArmR, {12, 0, 4}},
                 {B::UpperLegL, {-12, 0, 0}},
                 {B::LowerLegL, {24, 0, 0}},
                 {B::UpperLegR, {-12, 0, 0}},
                 {B::LowerLegR, {24, 0, 0}},
                 {B::Hips, {0, 0, 0}, {0, -0.03f, 0}}});
    return c;
}

// The enemy's strike: a short wind-up, then the punch the lunge carries in.
AnimationClip EnemyStrike() {
    // The impact comes at 0.8 * 0.45 = 0.36 seconds. Without a trail the clip carries "HitEvent"
    // alone, as the enemy's contract says.
    AnimationClip c = Punch("EnemyStrike", 0.8f, 0.45f, false);
    return c;
}

// The weapon raised over the shoulder and brought down on the player: the strike of the kinds
// that swing what they hold. Its impact comes a little later than a punch's.
AnimationClip EnemySwing() {
    const float length = 0.85f;
    // Used for both the key and the event, so the weapon is down when the hit is reported: 0.85 *
    // 0.5 = 0.425 seconds. It must stay between 0.3 and 0.75, the keys on either side.
    const float impact = 0.5f;
    AnimationClip c("EnemySwing", length, false);
    c.Key(0.0f, Guard());
    // The raised weapon: the upper arm is almost overhead with the elbow bent, and the spine leans
    // back and turns to load the swing.
    c.Key(length * 0.3f, {{B::UpperArmR, {-165, 0, 15}},
                          {B::LowerArmR, {-70, 0, 0}},
                          {B::UpperArmL, {-50, 0, -10}},
                          {B::LowerArmL, {-100, 0, 0}},
                          {B::Spine, {-12, 15, 0}},
                          {B::UpperLegL, {-25, 0, 0}},
                          {B::LowerLegL, {25, 0, 0}}});
    // The arm comes down from -165 to -70 while the spine goes from -12 to 25, so the lean of the
    // body adds to the chop.
    c.Key(length * impact, {{B::UpperArmR, {-70, 0, 0}},
                            {B::LowerArmR, {-5, 0, 0}},
                            {B::UpperArmL, {-30, 0, -15}},
                            {B::LowerArmL, {-110, 0, 0}},
                            {B::Spine, {25, -15, 0}},
                            {B::Head, {-10, 0, 0}},
                            {B::UpperLegL, {-45, 0, 0}},
                            {B::LowerLegL, {40, 0, 0}},
                            {B::UpperLegR, {20, 0, 0}},
                            {B::LowerLegR, {15, 0, 0}},
                            {B::Hips, {0, -10, 0}, {0, -0.1f, 0.12f}}});
    c.Key(length * 0.75f, {{B::UpperArmR, {-50, 0, 10}},
                           {B::LowerArmR, {-40, 0, 0}},
                           {B::Spine, {10, -5, 0}},
                           {B::Hips, {0, -5, 0}, {0, -0.04f, 0.05f}}});
    c.Key(length, Guard());
    c.Event(Ev(length * impact, "HitEvent"));
    return c;
}

// A condition on a trigger compares no number, so the threshold field is just filled with 0.
AnimatorCondition Trigger(const char* name) {
    return {ConditionMode::If, name, 0.0f};
}

// Adds a one-shot state that can be entered from anywhere. The trigger's name also becomes the
// name of the state and of the parameter, so the three cannot drift apart. The caller must have
// added the locomotion state before, since its index is the way back.
void AddAction(AnimatorController& c, int locomotion, const char* trigger,
               const AnimationClip* clip, float exitTime = 0.95f, float fadeIn = 0.08f,
               float fadeOut = 0.15f, bool endState = false) {
    const int s = c.AddState(trigger, clip);
    c.AddParameter(trigger, AnimatorParameterType::Trigger);
    // The reference is used at once, before another transition is added, because growing the
    // controller may move what it refers to.
    AnimatorTransition& t = c.AddAnyStateTransition(s, {Trigger(trigger)}, fadeIn);
    // Lets the same trigger restart its own state, so a second blow during "Hit" begins the recoil
    // again.
    t.canTransitionToSelf = true;
    // A final state gets no exit and refuses the any-state transitions, so a late "Hit" or
    // "normal" cannot raise a fallen fighter. The exit time and fade-out are not used in this
    // case.
    if (endState)
        c.states[static_cast<size_t>(s)].acceptsAnyState = false;
    else
        c.AddExitTransition(s, locomotion, exitTime, fadeOut);
}

AnimatorController BuildPlayer() {
    AnimatorController c;
    c.name = "Player";
    const HumanoidProportions body;
    // Leg lengths plus 0.06 give the standing hips height of the default proportions, which Fall
    // needs to lay the body on the floor.
    const float hips = body.upperLegLength + body.lowerLegLength + 0.06f;
    // The pointers are kept while more clips are added and go into states that leave this function
    // with the controller, so clip addresses must survive both.
    const AnimationClip* idle = &c.AddClip(Idle());
    const AnimationClip* walk = &c.AddClip(Gait("Walk", 1.0f, 25.0f, 20.0f, 3.0f, 0.03f, 1.0f));
    const AnimationClip* run = &c.AddClip(Gait("Run", 0.6f, 50.0f, 45.0f, 12.0f, 0.07f, 1.0f));
    c.AddParameter("InputMagnitude", AnimatorParameterType::Float);
    BlendTree1D loco;
    loco.parameter = "InputMagnitude";
    // The thresholds rise from idle to run. An input of 0.65 lies halfway between walk at 0.3 and
    // run at 1, so it mixes the two equally.
    loco.children = {{idle, 0.0f, 1.0f}, {walk, 0.3f, 1.0f}, {run, 1.0f, 1.0f}};
    // The tree is moved from and must not be used after this. The index returned is the target of
    // the exits below, so this comes before the first action.
    const int locomotion = c.AddBlendState("Locomotion", std::move(loco));
    c.defaultState = locomotion;

    AddAction(c, locomotion, "AirKick", &c.AddClip(FrontKick("AirKick", true, 0.35f, 0.9f, 2)));
    // The left leg kicks, so the limb is 3, the left foot.
    AddAction(c, locomotion, "AirKick2",
              &c.AddClip(Roundhouse("AirKick2", false, 0.75f, 0.3f, 3, 0.45f)));
    AddAction(c, locomotion, "AirPunch", &c.AddClip(Punch("AirPunch", 0.75f, 0.5f, true)));
    AddAction(c, locomotion, "AirKick3", &c.AddClip(FrontKick("AirKick3", true, 0.55f, 0.95f, 2)));
    AddAction(c, locomotion, "Special1", &c.AddClip(Special()), 0.97f);
    AddAction(c, locomotion, "GroundPunch", &c.AddClip(GroundPunch()));
    AddAction(c, locomotion, "Dodge", &c.AddClip(Dodge()), 0.9f, 0.05f);
    AddAction(c, locomotion, "Hit", &c.AddClip(HitReaction()), 0.9f, 0.05f);
    // Face down and final: the last argument keeps the fighter on the ground, so the 1.0 and the
    // second 0.1 have no effect here or for "Death".
    AddAction(c, locomotion, "KO", &c.AddClip(Fall("KO", 1.0f, false, hips)), 1.0f, 0.1f, 0.1f,
              true);
    AddAction(c, locomotion, "Death", &c.AddClip(Fall("Death", 1.0f, true, hips)), 1.0f, 0.1f, 0.1f,
              true);

    // Expression idles: a trigger switches the idle; walking leaves it.
    struct Mood {
        const char* trigger;
        AnimationClip clip;
    };
    Mood moods[] = {{"happy", Happy()}, {"angry", Angry()}, {"dead", Slumped()}};
    c.AddParameter("normal", AnimatorParameterType::Trigger);
    // "normal" has no state of its own; it fades back to locomotion, which at zero input shows the
    // idle.
    c.AddAnyStateTransition(locomotion, {Trigger("normal")}, 0.2f);
    for (Mood& m : moods) {
        // The clip is moved into the controller, so the state points at the controller's copy and
        // not at the local array, which ends with this function.
        const int s = c.AddState(m.trigger, &c.AddClip(std::move(m.clip)));
        c.AddParameter(m.trigger, AnimatorParameterType::Trigger);
        c.AddAnyStateTransition(s, {Trigger(m.trigger)}, 0.2f);
        // Moods loop and have no timed exit. Input above 0.1 leaves them, as does "normal" or the
        // trigger of another mood or action.
        c.AddTransition(s, locomotion, {{ConditionMode::Greater, "InputMagnitude", 0.1f}}, 0.2f);
    }
    return c;
}

// The flag changes only the controller's name and the strike clip. Both kinds answer the same
// trigger, "AirPunch", so the game's code need not know which one it drives.
AnimatorController BuildEnemy(bool swing) {
    AnimatorController c;
    c.name = swing ? "EnemySwing" : "Enemy";
    const HumanoidProportions body;
    const float hips = body.upperLegLength + body.lowerLegLength + 0.06f;
    const AnimationClip* idle = &c.AddClip(Idle());
    const AnimationClip* walk = &c.AddClip(Gait("Walk", 1.0f, 25.0f, 20.0f, 3.0f, 0.03f, 1.0f));
    // A long stride of 55 degrees with a 20 degree lean, but an arm swing of only 15, which keeps
    // the elbows loose.
    const AnimationClip* charge =
        &c.AddClip(Gait("Charge", 0.55f, 55.0f, 15.0f, 20.0f, 0.07f, 1.0f));
    // Direction -1 runs the stride backwards, and the negative lean tips the body back.
    const AnimationClip* back =
        &c.AddClip(Gait("WalkBack", 0.9f, 22.0f, 5.0f, -4.0f, 0.03f, -1.0f));
    const AnimationClip* left = &c.AddClip(Strafe("StrafeLeft", -1.0f));
    const AnimationClip* right = &c.AddClip(Strafe("StrafeRight", 1.0f));
    c.AddParameter("InputMagnitude", AnimatorParameterType::Float);
    c.AddParameter("StrafeDirection", AnimatorParameterType::Float);
    c.AddParameter("Strafe", AnimatorParameterType::Bool);

    // Circling and the charge and retreat of a turn: one float, −0.4 backs away, 1 charges.
    BlendTree1D loco;
    loco.parameter = "InputMagnitude";
    // Values must ascend. At -0.2 the blend is halfway between backing away and idle; at 0.75 it
    // is halfway between walk and charge. Walk sits at 0.5 here and at 0.3 for the player, so
    // equal inputs do not look alike on the two.
    loco.children = {
        {back, -0.4f, 1.0f}, {idle, 0.0f, 1.0f}, {walk, 0.5f, 1.0f}, {charge, 1.0f, 1.0f}};
    const int locomotion = c.AddBlendState("Locomotion", std::move(loco));
    BlendTree1D side;
    side.parameter = "StrafeDirection";
    // The idle clip is shared with the other tree; at 0 the enemy stands in guard even while
    // "Strafe" is set.
    side.children = {{left, -1.0f, 1.0f}, {idle, 0.0f, 1.0f}, {right, 1.0f, 1.0f}};
    const int strafe = c.AddBlendState("Strafe", std::move(side));
    c.defaultState = locomotion;
    // The bool works as a switch: setting it enters the strafe state and clearing it leaves. While
    // it is set, "InputMagnitude" does not drive the pose.
    c.AddTransition(locomotion, strafe, {{ConditionMode::If, "Strafe", 0.0f}}, 0.15f);
    c.AddTransition(strafe, locomotion, {{ConditionMode::IfNot, "Strafe", 0.0f}}, 0.15f);

    // Actions end in locomotion even when they began during a strafe. If "Strafe" is still set
    // then, the transition above leads back to circling.
    AddAction(c, locomotion, "AirPunch", &c.AddClip(swing ? EnemySwing() : EnemyStrike()), 0.95f,
              0.05f);
    AddAction(c, locomotion, "Hit", &c.AddClip(HitReaction()), 0.9f, 0.05f);
    AddAction(c, locomotion, "Death", &c.AddClip(Fall("Death", 1.0f, true, hips)), 1.0f, 0.1f, 0.1f,
              true);
    return c;
}

}  // namespace

const AnimatorController& PlayerController() {
    // Created on the first call and deliberately not deleted, so no destructor at exit can pull it
    // from under animators that still point at it.
    static const AnimatorController* controller = new AnimatorController(BuildPlayer());
    return *controller;
}

const AnimatorController& EnemyController() {
    // The two enemy controllers are built separately and have their own copies of the shared
    // clips, so neither depends on the other having been asked for.
    static const AnimatorController* controller = new AnimatorController(BuildEnemy(false));
    return *controller;
}

const AnimatorController& EnemySwingController() {
    static const AnimatorController* controller = new AnimatorController(BuildEnemy(true));
    return *controller;
}

}  // namespace game::brawler
