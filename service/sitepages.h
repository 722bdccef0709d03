#pragma once
// The product web site's pages served by the service host: the minimum joining fee, the
// credits, the update check, the page that explains how Quib codes are obtained and the FAQ
// (the address the client's FAQ button and the metainfo name).
#include "service/context.h"
#include "service/formfields.h"
#include "service/reply.h"

namespace corvada::service {

Reply minFeeText(const ServiceContext& ctx);                           // GET /minfee.txt
Reply creditsPage();                                                   // GET /credits/
Reply checkUpdatePage(const ServiceContext& ctx, const Fields& query); // GET /checkupdate.php?b=
Reply quibsPage();                                                     // GET /quibs
inline constexpr const char* kFaqPath = "/faq";
Reply faqPage();                                                       // GET /faq

}  // namespace corvada::service
