#pragma once
// The head of an answer the network threads send themselves, field for field what the HTTP
// library would send for the same reply: status line, Date, Content-Type, the reply's own
// fields, the refusal, Connection: close when the connection ends, Content-Length.
#include <cstdint>
#include <ctime>
#include <string>

#include "service/reply.h"

namespace corvada::service {

// A header value may carry request bytes (a redirect's path): keep it one line.
std::string fieldSafe(std::string text);
// A refusal reason may quote request bytes: keep the header one short safe line.
std::string headerSafe(const std::string& text);

// "Sun, 06 Nov 1994 08:49:37 GMT"
std::string httpDate(std::time_t when);

std::string answerHead(const Reply& reply, std::uint64_t bodyBytes, bool close,
                       const std::string& date);

// The body's length as the reply holds it: its file, its pieces or its text.
std::uint64_t bodyBytes(const Reply& reply);

}  // namespace corvada::service
