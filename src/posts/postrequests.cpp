#include "posts/postrequests.h"

#include "storage/config.h"
#include "storage/forumsecrets.h"

namespace corvada {

FieldList indexRequestFields(const std::string& uhash, const std::string& ph,
                             const std::string& forumId, const std::string& now) {
    return {"u=" + uhash, "ph=" + ph, "fid=" + forumId, "now=" + now};
}

FieldList verifyRequestFields(const std::string& uhash, const std::string& ph,
                              const std::string& forumId, const std::string& n) {
    return {"u=" + uhash, "ph=" + ph, "fid=" + forumId, "n=" + n};
}

std::string verificationValue(const std::string& n) {
    return md5Hex(n + config().secrets.verifySalt);
}

std::string permitCheckValue(const std::string& uhash, const std::string& forumId,
                             const std::string& n) {
    return md5Hex(uhash + forumId + n + config().secrets.permitSalt);
}

FieldList permitRequestFields(const std::string& uhash, const std::string& forumId,
                              const std::string& n, const std::string& ph) {
    return {"u=" + uhash, "fid=" + forumId, "n=" + n,
            "m=" + permitCheckValue(uhash, forumId, n), "ph=" + ph};
}

std::string registrationCheckValue(const std::string& uhash, const std::string& forumId,
                                   const std::string& n) {
    return md5Hex(uhash + forumId + n + config().secrets.registerSalt);
}

FieldList registrationFields(const Registration& r) {
    return {"u=" + r.uhash,
            "fid=" + r.forumId,
            "pnt=" + r.pinningAnswer,
            "title=!~!~!" + r.sealedTitle,
            "n=" + r.n,
            "tags=!~!~!" + r.sealedTags,
            "now=" + r.now,
            "m=" + registrationCheckValue(r.uhash, r.forumId, r.n)};
}

std::string permitRefusal(const std::string& permit, const std::string& supportEmail) {
    struct Code {
        const char* code;
        std::string text;
    };
    const Code codes[] = {
        {"!!", "Permission was not given for next step\nContact " + supportEmail +
                   " if this error persists for no reason\n\n"},
        {"!1!", "Currently there are not enough members in this forum\n"
                "Posting is allowed ONLY after the forum has at\n"
                "least the minimum members mentioned in our documentation\n\n"},
        {"!2!", "You are only a viewer\nViewers cannot post anything into this forum\n\n"},
        {"!3!", "The forum is paused as setup amount \nhas not yet been met.\n\n"},
        {"!4!", "There are not enough Quibs currently\navailable in this forum for posting.\n\n"},
        {"!5!", "This is a system error\nPlease inform us. Contact " + supportEmail + "\n\n"},
    };
    std::string message;
    for (const auto& c : codes)
        if (permit.find(c.code) != std::string::npos) message += c.text;
    if (permit.find("PAUSED") != std::string::npos) message = permit;
    return message;
}

PinningTarget choosePinning(const std::string& permit, const std::string& pinataApi,
                            const std::string& infuraApi) {
    auto lineEnd = [&](size_t from) {
        size_t e = permit.find_first_of("\r\n", from);
        return e == std::string::npos ? permit.size() : e;
    };
    size_t end1 = lineEnd(0);
    std::string service = permit.substr(0, end1);
    std::string token;
    if (end1 < permit.size()) {
        size_t start2 = end1 + ((permit[end1] == '\r' && end1 + 1 < permit.size() &&
                                 permit[end1 + 1] == '\n') ? 2 : 1);
        token = permit.substr(start2, lineEnd(start2) - start2);
    }
    PinningTarget target;
    if (service == "pinata") {
        target.pinata = true;
        target.url = pinataApi + "/pinning/pinFileToIPFS";
        target.headers = {"Authorization:Bearer " + token};
    } else {
        target.url = infuraApi + "/api/v0/add?quiet";
    }
    return target;
}

bool pinningFailed(const std::string& answer) {
    return answer.empty() || answer.find("\"error\"") != std::string::npos;
}

}  // namespace corvada
