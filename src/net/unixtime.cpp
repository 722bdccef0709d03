/*
 * Formats std::time's current value as decimal whole seconds, through long long.
 */
#include "net/transport.h"

#include <ctime>

namespace corvada {

std::string unixTimeText() { return std::to_string(static_cast<long long>(std::time(nullptr))); }

}  // namespace corvada
