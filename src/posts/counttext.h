#pragma once
// Counts in the member's words: "1 post", "2 posts", "0 posts".
#include <string>
#include <string_view>

namespace corvada {

// n followed by one (n == 1) or many, separated by a space.
std::string countText(long long n, std::string_view one, std::string_view many);
// "1 post", "34 posts".
std::string postCountText(long long n);

}  // namespace corvada
