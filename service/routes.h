#pragma once
// Binds the endpoints to the HTTP servers: the service host (forum endpoints, site pages,
// Pinata stand-in, gateway) and the IPFS API port (Kubo stand-in).
#include <httplib.h>

#include "service/context.h"
#include "service/requestlog.h"

namespace corvada::service {

void installServiceRoutes(httplib::Server& server, ServiceContext& ctx, RequestLog& log);
void installIpfsApiRoutes(httplib::Server& server, ServiceContext& ctx, RequestLog& log);

}  // namespace corvada::service
