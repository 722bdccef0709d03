#pragma once
#include <stdexcept>
#include <string>

namespace corvada {

// Raised by lower layers when an operation cannot go on; the handler that started the user
// action lets it end the action, and the app shows its text in an error box.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace corvada
