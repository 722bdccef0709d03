#include "platform/rtf/rtffield.h"

#include <QStringList>

namespace corvada::rtf {
namespace {

// Splits a field instruction into arguments: quoted texts (with \" and \\ escapes) and bare words.
QStringList fieldArguments(const QString& instruction)
{
    QStringList args;
    qsizetype i = 0;
    const qsizetype n = instruction.size();
    while (i < n) {
        while (i < n && instruction[i].isSpace()) ++i;
        if (i >= n) break;
        QString arg;
        if (instruction[i] == u'"') {
            for (++i; i < n && instruction[i] != u'"'; ++i) {
                if (instruction[i] == u'\\' && i + 1 < n && (instruction[i + 1] == u'"' || instruction[i + 1] == u'\\'))
                    ++i;
                arg += instruction[i];
            }
            ++i;  // the closing quote
        } else {
            while (i < n && !instruction[i].isSpace()) arg += instruction[i++];
        }
        args << arg;
    }
    return args;
}

}  // namespace

QString hyperlinkTarget(const QString& instruction)
{
    const QStringList args = fieldArguments(instruction);
    if (args.isEmpty() || args.front().compare(u"HYPERLINK", Qt::CaseInsensitive) != 0) return {};
    QString address;
    QString bookmark;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg.size() == 2 && arg.startsWith(u'\\')) {
            // Switches: \l names a bookmark; \o, \t, \m take a value we do not need.
            const QChar sw = arg[1].toLower();
            if (i + 1 < args.size() && sw != u'm' && sw != u'n') {
                if (sw == u'l') bookmark = args[i + 1];
                ++i;
            }
            continue;
        }
        if (address.isEmpty()) address = arg;
    }
    if (!bookmark.isEmpty()) return address + u'#' + bookmark;
    return address;
}

}  // namespace corvada::rtf
