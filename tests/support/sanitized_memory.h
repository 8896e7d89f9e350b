// LRABENCH_SANITIZED_MEMORY is defined when a sanitizer's allocator replaces the system's:
// then malloc statistics and memory limits mean nothing to a test.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define LRABENCH_SANITIZED_MEMORY 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LRABENCH_SANITIZED_MEMORY 1
#endif
