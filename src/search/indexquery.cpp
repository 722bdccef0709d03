#include "search/indexquery.h"

#include <QList>
#include <QStringList>

namespace corvada {

bool isCjk(char32_t c) {
    return (c >= 0x3040 && c <= 0x30FF) ||   // Hiragana, Katakana
           (c >= 0x3400 && c <= 0x4DBF) ||   // CJK extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||   // CJK unified ideographs
           (c >= 0xAC00 && c <= 0xD7AF) ||   // Hangul syllables
           (c >= 0x1100 && c <= 0x11FF) ||   // Hangul jamo
           (c >= 0xF900 && c <= 0xFAFF) ||   // compatibility ideographs
           (c >= 0x20000 && c <= 0x2FA1F);   // supplementary ideographs
}

bool hasCjk(const QString& text) {
    for (char32_t c : text.toUcs4())
        if (isCjk(c)) return true;
    return false;
}

QString cjkRuns(const QString& text) {
    QString runs;
    bool inRun = false;
    for (char32_t c : text.toUcs4()) {
        if (isCjk(c)) {
            if (!inRun && !runs.isEmpty()) runs += QLatin1Char('\n');
            runs += QString::fromUcs4(&c, 1);
            inRun = true;
        } else {
            inRun = false;
        }
    }
    return runs;
}

namespace {

// A term as an FTS5 string: quoted, so no letter of the member's text is read as an operator.
std::string quoted(const QString& term) {
    std::string out = "\"";
    for (char c : term.toStdString()) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

void addTerm(IndexQuery& query, QString term, bool phrase) {
    term = term.trimmed();
    bool prefix = false;
    while (term.endsWith(QLatin1Char('*'))) {
        term.chop(1);
        prefix = true;
    }
    if (!phrase) term.remove(QLatin1Char('*'));
    term = term.trimmed();
    if (term.isEmpty()) return;
    if (hasCjk(term)) {
        query.cjkTerms.push_back(cjkRuns(term).split(QLatin1Char('\n')).join(QString()));
        return;
    }
    if (!query.wordsMatch.empty()) query.wordsMatch += ' ';
    query.wordsMatch += quoted(term);
    if (prefix) query.wordsMatch += " *";
}

}  // namespace

IndexQuery parseIndexQuery(const QString& text) {
    IndexQuery query;
    QString term;
    bool inQuotes = false;
    for (QChar c : text) {
        if (c == QLatin1Char('"')) {
            addTerm(query, term, inQuotes);
            term.clear();
            inQuotes = !inQuotes;
        } else if (c.isSpace() && !inQuotes) {
            addTerm(query, term, false);
            term.clear();
        } else {
            term += c;
        }
    }
    addTerm(query, term, inQuotes);
    return query;
}

}  // namespace corvada
