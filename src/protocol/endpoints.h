#pragma once
// The paths of the service's endpoints, appended to the service host (or the web site for the
// fee and credits pages) by the client and served under the same names by the service.

namespace corvada::protocol::endpoint {

inline constexpr const char* kCheckNewForum = "/checkNewForum.php";      // GET k f t
inline constexpr const char* kCreateNewForum = "/createNewForum.php";    // POST
inline constexpr const char* kJoinForum = "/joinForum.php";              // POST
inline constexpr const char* kGetDescription = "/getdescrip.php";        // GET u fid
inline constexpr const char* kReadDescription = "/readDesc.php";         // GET fid n m
inline constexpr const char* kAddQuibs = "/addQuibs2Forum.php";          // POST fid kc
inline constexpr const char* kForumControl = "/forumControl.php";        // GET fid ph ss; POST
inline constexpr const char* kCompiledIndex = "/getcompiledIndex.php";   // POST u ph fid now [held]
inline constexpr const char* kVerifyMember = "/verifyuserforum.php";     // POST u ph fid n
inline constexpr const char* kPostingPermit = "/getPiPermit.php";        // POST u fid n m ph
inline constexpr const char* kRegisterPost = "/setOnePostIndex.php";     // POST u fid pnt title n tags now m [held]
inline constexpr const char* kCheckUpdate = "/checkupdate.php";          // GET b
inline constexpr const char* kMinimumFee = "/minfee.txt";                // on the web site
inline constexpr const char* kCredits = "/credits/";                     // on the web site
inline constexpr const char* kCreditsUnslashed = "/credits";             // the same, as typed
// The reference service's page on obtaining Quib codes (the client's payment page setting).
inline constexpr const char* kQuibPage = "/quibs";

}  // namespace corvada::protocol::endpoint
