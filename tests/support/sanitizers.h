#pragma once
// Whether the programs under test (built as the test program is) run under
// AddressSanitizer, whose shadow memory and book-keeping dwarf what a test of
// their memory measures, and need more address space than a tight limit
// leaves.
namespace retroview::testing {

#if defined(__SANITIZE_ADDRESS__)  // g++
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)  // clang
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

}  // namespace retroview::testing
