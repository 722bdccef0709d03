#pragma once
// Running one libcurl transfer so that a TransferControl sees its bytes and can end it at once,
// also while the peer sends nothing at all.
#include <curl/curl.h>
#include <functional>
#include <string>

#include "net/transfercontrol.h"

namespace corvada {

// Performs easy to its end and returns libcurl's result, as curl_easy_perform would. With a
// control, the bytes sent (upload) or received (otherwise) go to control->setBytes, and a cancel
// ends the transfer and throws TransferCancelled; one cancelled before the start sends nothing.
// pace, when given, is asked at least once a second; a text it returns ends the transfer with
// that PaceBreach (a corvada::Error).
using PaceCheck = std::function<std::string()>;
CURLcode performControlled(CURL* easy, TransferControl* control, bool upload, const PaceCheck& pace = {});

}  // namespace corvada
