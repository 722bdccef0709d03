#pragma once
#include <functional>
#include <string>

#include "storage/error.h"

namespace corvada::test {

// The message of the corvada::Error that request raises, or "(no error)" when it raises none.
inline std::string errorOf(const std::function<void()>& request) {
    try {
        request();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace corvada::test
