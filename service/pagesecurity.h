#pragma once
// What keeps the secrets of the service's web pages where they belong. The forum control
// page's address carries the forum's password hash and the creator's signature, so every
// HTML answer is kept out of caches and referrers, cannot be framed and runs no script; and a
// page's form is only accepted from the service's own pages.
#include <string>
#include <utility>
#include <vector>

namespace corvada::service {

struct HttpRequest;

using HeaderField = std::pair<std::string, std::string>;

// The header fields every HTML answer carries (redirects between pages too).
const std::vector<HeaderField>& pageHeaders();

// True when a form post comes from another site's page: the browser says so in
// Sec-Fetch-Site, or its Origin names another host than the one it posts to. A request with
// neither header (an older browser, a script) is judged by its check values alone.
bool isCrossSitePost(const HttpRequest& request);

}  // namespace corvada::service
