/*
 * Sends form fields as a urlencoded POST body through sendRequest, and looks up answer headers by
 * name.
 */
#include "net/httpclient.h"

namespace corvada {

namespace {

HttpResult sendForm(const std::string& url, const FieldList& fields, bool followRedirects,
                    TransferControl* control, const TransferPace* pace = nullptr) {
    RequestBody body;
    // The body lives on this frame, which outlasts sendRequest, the only user of the pointer.
    body.head = formBody(fields);
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    request.body = &body;
    request.followRedirects = followRedirects;
    request.control = control;
    request.pace = pace;
    return sendRequest(request);
}

}  // namespace

std::string postForm(const std::string& url, const FieldList& fields, TransferControl* control,
                     const TransferPace* pace) {
    // No status check here: the body comes back whatever the final status.
    return sendForm(url, fields, true, control, pace).body;
}

HttpResult postFormAnswer(const std::string& url, const FieldList& fields,
                          TransferControl* control, const TransferPace* pace) {
    return sendForm(url, fields, true, control, pace);
}

std::string HttpResult::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (sameHeaderName(key, name)) return value;
    return "";
}

std::string directPost(const std::string& url, const FieldList& fields, bool followRedirects,
                       TransferControl* control) {
    // Unlike postForm, redirects are the caller's choice and no pace applies.
    return sendForm(url, fields, followRedirects, control).body;
}

}  // namespace corvada
