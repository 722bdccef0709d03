#include "forums/forumrequests.h"

#include <cctype>
#include <sstream>

#include "storage/config.h"
#include "storage/forumsecrets.h"
#include "storage/textfile.h"

namespace corvada {

std::string availabilityAddress(const std::string& serviceHost, const std::string& quibCode,
                                const std::string& forumId, const std::string& nonce) {
    return serviceHost + "/checkNewForum.php?k=" + urlEncode(quibCode) + "&f=" +
           urlEncode(forumId) + "&t=" + urlEncode(nonce);
}

std::string availabilityConfirmation(const std::string& nonce) {
    return md5Hex(nonce + config().secrets.availabilitySalt);
}

FieldList creationFields(const CreationRequest& r) {
    return {"e=" + r.email,
            "upi=" + r.upi,
            "d=" + r.descriptionRtf,
            "fid=" + r.forumId,
            "k=" + r.quibCode,
            "mf=" + std::to_string(r.minimumFee),
            "mc=" + std::to_string(r.hideMembersBelow),
            "phash=" + r.passwordHash,
            "uhash=" + r.uhash,
            "n=" + r.n};
}

std::string creationConfirmation(const std::string& n) {
    return md5Hex(n + config().secrets.creationSalt);
}

FieldList joinFields(const JoinRequest& r) {
    return {"e=" + r.email,         "fid=" + r.forumId,  "k=" + r.quibCode,
            "cred=" + r.roleHash,   "uhash=" + r.uhash,  "n=" + r.n};
}

std::string joinConfirmation(const std::string& n) {
    return md5Hex(n + config().secrets.joinSalt);
}

std::string descriptionAddress(const std::string& serviceHost, const std::string& uhash,
                               const std::string& forumId) {
    return serviceHost + "/getdescrip.php?u=" + urlEncode(uhash) + "&fid=" + urlEncode(forumId);
}

std::string readDescriptionAddress(const std::string& serviceHost, const std::string& forumId,
                                   const std::string& n) {
    const std::string m = md5Hex(n + config().secrets.readDescSalt);
    return serviceHost + "/readDesc.php?fid=" + urlEncode(forumId) + "&n=" + urlEncode(n) +
           "&m=" + urlEncode(m);
}

FieldList topUpFields(const std::string& currentForumId, const std::string& quibCodeText) {
    return {"fid=" + currentForumId, "kc=" + trim(quibCodeText)};
}

std::optional<std::string> balanceInTopUpReport(const std::string& report) {
    static const std::string kPrefix = "Current balance: ", kSuffix = " Quibs";
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        const std::string text = trim(line);
        if (text.size() < kPrefix.size() + kSuffix.size() || text.rfind(kPrefix, 0) != 0 ||
            text.compare(text.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
            continue;
        return text.substr(kPrefix.size(), text.size() - kPrefix.size() - kSuffix.size());
    }
    return std::nullopt;
}

std::string controlSignature(const std::string& uhash, const std::string& forumId) {
    return md5Hex(uhash + forumId + config().secrets.controlSalt);
}

std::string forumControlAddress(const std::string& serviceHost, const std::string& forumId,
                                const std::string& forumPasswordHash, const std::string& uhash) {
    return serviceHost + "/forumControl.php?fid=" + urlEncode(forumId) +
           "&ph=" + urlEncode(forumPasswordHash) +
           "&ss=" + urlEncode(controlSignature(uhash, forumId));
}

int minimumFeeFromText(const std::string& text) {
    if (text.empty()) return 0;
    const bool negative = text[0] == '-';
    size_t i = (negative || text[0] == '+') ? 1 : 0;
    if (i == text.size()) return 0;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
        value = value * 10 + (text[i] - '0');
        if (value > 2147483648LL) return 0;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) return 0;
    return static_cast<int>(value);
}

}  // namespace corvada
