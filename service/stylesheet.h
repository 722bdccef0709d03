#pragma once
// The one stylesheet of the service's web pages, served from the service itself ("/style.css")
// so the pages load nothing from elsewhere.
#include "service/reply.h"

namespace corvada::service {

inline constexpr const char* kStylesheetPath = "/style.css";

Reply stylesheet();  // GET /style.css

}  // namespace corvada::service
