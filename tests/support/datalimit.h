#pragma once
#include <functional>
#include <string>

namespace corvada::test {

// Runs body in a forked child whose data segment (heap and private mappings) may grow by at
// most extraMiB beyond what this process uses now. Returns "" when body returned true there,
// else what went wrong: false, an exception (such as running out of memory) or a signal.
std::string failureUnderDataLimit(long extraMiB, const std::function<bool()>& body);

}  // namespace corvada::test
