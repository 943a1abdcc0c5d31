#pragma once
// Mesa's llvmpipe leaves a few hundred bytes allocated from its JIT-compiled code, which
// LeakSanitizer reports as leaks of the test; tests that make a GL context skip in
// sanitizer builds. The renderer's CPU parts are tested there all the same.
namespace testing_support {

constexpr bool kSanitizerBuild =
#if defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

constexpr const char* kSanitizerSkip =
    "llvmpipe's own allocations trip LeakSanitizer; GL runs only in the normal build";

}  // namespace testing_support
