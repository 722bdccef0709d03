#include "posts/pinningcheck.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "ipfs/cid.h"
#include "ipfs/verify.h"

namespace corvada {
namespace {

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace

std::string pinnedCidText(const std::string& answer) {
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(answer));
    if (!json.isObject()) return "";
    const QJsonObject object = json.object();
    for (const char* key : {"IpfsHash", "Hash"}) {
        if (!object.contains(QLatin1String(key))) continue;
        // An escaped key would hide a second one from this count; such an answer is refused too.
        if (occurrences(answer, std::string("\"") + key + "\"") != 1 || answer.find("\\u") != std::string::npos)
            return "";
        const QJsonValue value = object.value(QLatin1String(key));
        return value.isString() ? value.toString().toStdString() : "";
    }
    return "";
}

bool isCidOfFile(const std::string& cidText, std::string_view bytes) {
    const auto cid = ipfs::parseCid(cidText);
    // Exactly what a download can check from the plain file, so that a post accepted here can be
    // read back through any gateway.
    return cid && ipfs::isFileOfCid(cid.value(), bytes);
}

std::string withCidText(const std::string& answer, const std::string& written, const std::string& cidText) {
    if (written == cidText) return answer;
    const std::string from = "\"" + written + "\"", to = "\"" + cidText + "\"";
    std::string out = answer;
    bool found = false;
    for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size())) {
        out.replace(at, from.size(), to);
        found = true;
    }
    return found ? out : "{\"Hash\":" + to + "}";
}

}  // namespace corvada
