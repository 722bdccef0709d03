#pragma once
// The head of every answer the engine sends: status line, Date, then the fields of
// answerFields (Content-Type, the reply's own fields, the refusal, Connection: close when the
// connection ends), then Content-Length. The library's connections get the same fields, from
// the same function, so every value is sanitised the same way on both paths.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "service/reply.h"

namespace corvada::service {

// A header value may carry request bytes (a redirect's path): keep it one line.
std::string fieldSafe(std::string text);
// A refusal reason may quote request bytes: keep the header one short safe line.
std::string headerSafe(const std::string& text);

// "Sun, 06 Nov 1994 08:49:37 GMT"
std::string httpDate(std::time_t when);

// The fields of an answer besides its status line, Date and Content-Length, each value one
// safe line.
std::vector<HeaderField> answerFields(const Reply& reply, bool close);

std::string answerHead(const Reply& reply, std::uint64_t bodyBytes, bool close,
                       const std::string& date);

// The body's length as the reply holds it: its file, its pieces or its text.
std::uint64_t bodyBytes(const Reply& reply);

}  // namespace corvada::service
