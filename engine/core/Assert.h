#pragma once
// Two kinds of failure, two macros.
//
// RB_ASSERT: a programmer error (a broken invariant). It aborts in Debug and test builds
// (RB_ENABLE_ASSERTS), where a fault should stop the run at its cause; a release build logs
// the line once and carries on.
//
// RB_CHECK: bad data or a failed runtime call, which the game survives. When the condition
// fails it logs one warning line (the message names the subsystem and what was wrong) and
// returns `fallback` from the calling function; in a void function leave `fallback` empty:
//     RB_CHECK(it != params_.end(), false, "audio: mixer has no parameter \"{}\"", name);
//     RB_CHECK(state >= 0, , "animator: no state \"{}\"", name);
#include "engine/core/Log.h"

#include <cstdio>
#include <cstdlib>

#if RB_ENABLE_ASSERTS
#define RB_ASSERT(cond, msg)                                                                    \
    do {                                                                                        \
        if (!(cond)) {                                                                          \
            std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", __FILE__, __LINE__, msg, \
                         #cond);                                                                \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)
#else
#define RB_ASSERT(cond, msg)                                                                      \
    do {                                                                                          \
        if (!(cond)) {                                                                            \
            static bool rbAssertLogged = false;                                                   \
            if (!rbAssertLogged) {                                                                \
                rbAssertLogged = true;                                                            \
                RB_LOG_ERROR("{}:{}: assertion failed: {} ({})", __FILE__, __LINE__, msg, #cond); \
            }                                                                                     \
        }                                                                                         \
    } while (0)
#endif

#define RB_CHECK(cond, fallback, ...) \
    do {                              \
        if (!(cond)) [[unlikely]] {   \
            RB_LOG_WARN(__VA_ARGS__); \
            return fallback;          \
        }                             \
    } while (0)
