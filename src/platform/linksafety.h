#pragma once
#include <QString>

namespace corvada {

// True for the addresses a click in a document may hand to the browser: http and https
// addresses with a host, and mailto addresses. Other schemes (file:, javascript:, custom
// handlers) and bare paths are refused, because a document from a forum member must not be
// able to start local programs or open local files.
bool isOpenableLink(const QString& address);

}  // namespace corvada
