#pragma once
// The product web site's pages served by the service host: the minimum joining fee, the
// credits, the update check and the page that explains how Quib codes are obtained.
#include "service/context.h"
#include "service/formfields.h"
#include "service/reply.h"

namespace corvada::service {

Reply minFeeText(const ServiceContext& ctx);                           // GET /minfee.txt
Reply creditsPage();                                                   // GET /credits/
Reply checkUpdatePage(const ServiceContext& ctx, const Fields& query); // GET /checkupdate.php?b=
Reply quibsPage();                                                     // GET /quibs

}  // namespace corvada::service
