#pragma once
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace corvada {

// --help and --version of the desktop client. They are answered before any application
// object exists, so they work without a display. Returns the exit status when one of them
// was given; otherwise nothing, and every argument goes on to Qt as before.
std::optional<int> answerInformationOptions(const std::vector<std::string>& args,
                                            std::ostream& out);

}  // namespace corvada
