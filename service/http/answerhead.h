#pragma once
// The head of every answer the engine sends: status line, Date, Content-Type, the reply's own
// fields, the refusal, Connection: close when the connection ends, then Content-Length. Every
// value is kept one line, so request bytes quoted in one cannot add a field.
#include <cstdint>
#include <ctime>
#include <string>

#include "service/reply.h"

namespace corvada::service {

// "Sun, 06 Nov 1994 08:49:37 GMT"
std::string httpDate(std::time_t when);

std::string answerHead(const Reply& reply, std::uint64_t bodyBytes, bool close,
                       const std::string& date);

// The body's length as the reply holds it: its file, its pieces or its text.
std::uint64_t bodyBytes(const Reply& reply);

}  // namespace corvada::service
