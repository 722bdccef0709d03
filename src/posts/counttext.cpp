/*
 * Builds English count phrases, using the singular word only when the count is exactly one.
 */
#include "posts/counttext.h"

namespace corvada {

std::string countText(long long n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string postCountText(long long n) { return countText(n, "post", "posts"); }

}  // namespace corvada
