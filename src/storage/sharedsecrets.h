#pragma once
// Default values of the texts that the client and the service both know. They are settings
// (section [SECRETS] of corvada.ini, and the service's own options) so a deployment can change
// them; these defaults are what every existing member's files and every peer rely on.

namespace corvada::defaults {

inline constexpr const char* kSecretFilePassphrase = "k79mu7pliy$]{?$mujooomh685mt98675?";
inline constexpr const char* kCredentialsPassphrase = "unmy8m65ukjjmyomyom";
inline constexpr const char* kPasswordHashSalt = "m786mhjkhhmypujkhbmu7m679";
inline constexpr const char* kEditorRoleSalt = "lumomlvlkm657m767";
inline constexpr const char* kViewerRoleSalt = "bkjh78m6yolbvyom";
inline constexpr const char* kIdentitySalt = "jhyombvkmoyhojykmyomyo";
inline constexpr const char* kAvailabilitySalt = "jk7658mjukom";          // checkNewForum answer
inline constexpr const char* kCreationSalt = "vhy687mkjkjhmym578m657mbvh";  // createNewForum answer
inline constexpr const char* kJoinSalt = "jbvh7oypvmyotmyohjkj657856";      // joinForum answer
inline constexpr const char* kReadDescSalt = "unmo6577ukjmhyom787";        // readDesc request
inline constexpr const char* kControlSalt = "unm67ytolkjh6758065";         // forumControl signature
inline constexpr const char* kVerifySalt = "unhkuojmyom88786";             // verifyuserforum answer
inline constexpr const char* kPermitSalt = "hjkuyojmukomyomoyt";           // getPiPermit request
inline constexpr const char* kRegisterSalt = "jlvbo7t8y7kbjuuom";          // setOnePostIndex request
inline constexpr const char* kDraftNameSalt = "ukjumiko";                  // draft document names

}  // namespace corvada::defaults
