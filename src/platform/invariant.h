// Invariant checks: the states a structure must never be in, asserted in debug builds.
//
// Each structure with such rules (the window tree, a recordset's view, the edit box's text model,
// the image list) has one function that checks all of them, called at the end of every operation
// that changes the structure, as a database pager checks its own state after each step. A broken
// rule is a bug in the library, never a caller's mistake, so it stops the program at once with the
// rule and the place, instead of carrying on with a damaged structure. Callers' mistakes are raised
// as corvana::Error as before.
//
// Release builds (NDEBUG) compile the checks away: kCheckInvariants is false, the check functions
// return at once and the macro evaluates nothing. Where code repairs a state that should never
// arise, the repair stays for release builds and the debug build asserts before it.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace corvana {

#ifdef NDEBUG
inline constexpr bool kCheckInvariants = false;
#else
inline constexpr bool kCheckInvariants = true;
#endif

namespace detail {

[[noreturn]] inline void InvariantBroken(const char* rule, const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s (%s)\n", file, line, rule, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace detail

}  // namespace corvana

#ifdef NDEBUG
// Not evaluated; sizeof only keeps the names it uses in use.
#define CORVANA_ASSERT_INVARIANT(condition, rule) ((void)sizeof((condition) ? 1 : 0))
#else
#define CORVANA_ASSERT_INVARIANT(condition, rule) \
  ((condition) ? (void)0 : ::corvana::detail::InvariantBroken(rule, #condition, __FILE__, __LINE__))
#endif
