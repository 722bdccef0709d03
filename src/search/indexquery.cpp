#include "search/indexquery.h"

#include <algorithm>
#include <optional>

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

bool hasLetterOrDigit(const QString& text) {
    const QList<uint> letters = text.toUcs4();
    return std::any_of(letters.begin(), letters.end(), [](uint c) { return QChar::isLetterOrNumber(char32_t(c)); });
}

// A pasted text may hold NULs and other control characters, which no document's words hold and
// which FTS5 refuses: line ends and tabs part words, the others go.
QString withoutControls(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.category() != QChar::Other_Control) out += c;
        else if (c.isSpace()) out += QLatin1Char(' ');
    }
    return out;
}

// A word or phrase as typed, before operators are read.
struct TypedTerm {
    QString text;
    bool quoted = false;
    bool minus = false;  // "-word": leave out what holds it
};

std::vector<TypedTerm> typedTerms(const QString& text) {
    std::vector<TypedTerm> terms;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        TypedTerm term;
        if (text[i] == QLatin1Char('-') && i + 1 < n && !text[i + 1].isSpace()) {
            term.minus = true;
            ++i;
        }
        if (text[i] == QLatin1Char('"')) {
            // An unclosed quote runs to the end.
            const qsizetype close = text.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? n : close;
            term.text = text.mid(i + 1, end - i - 1);
            term.quoted = true;
            i = close < 0 ? n : close + 1;
        } else {
            qsizetype end = i;
            while (end < n && !text[end].isSpace() && text[end] != QLatin1Char('"')) ++end;
            term.text = text.mid(i, end - i);
            i = end;
        }
        terms.push_back(std::move(term));
    }
    return terms;
}

// Nothing for a term without a letter or digit ("-", "&"): it would match no word, and so
// nothing at all. A * inside a word stays: the words index parts words there too, so "f*ck"
// finds the text "f*ck".
std::optional<QueryTerm> queryTerm(QString text) {
    bool prefix = false;
    while (text.endsWith(QLatin1Char('*'))) {
        text.chop(1);
        prefix = true;
    }
    text = text.trimmed();
    if (!hasLetterOrDigit(text)) return std::nullopt;
    QueryTerm term;
    QString rest;
    bool endsInCjk = false;
    for (char32_t c : text.toUcs4()) {
        endsInCjk = isCjk(c);
        rest += endsInCjk ? QString(QLatin1Char(' ')) : QString::fromUcs4(&c, 1);
    }
    if (hasLetterOrDigit(rest)) {
        term.words = quoted(rest.simplified());
        if (prefix && !endsInCjk) term.words += " *";
    }
    if (hasCjk(text))
        for (const QString& run : cjkRuns(text).split(QLatin1Char('\n')))
            if (std::find(term.cjk.begin(), term.cjk.end(), run) == term.cjk.end()) term.cjk.push_back(run);
    return term;
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (const std::string& part : parts) out += (out.empty() ? "" : separator) + part;
    return out;
}

}  // namespace

IndexQuery parseIndexQuery(const QString& text) {
    IndexQuery query;
    bool orNext = false;   // "OR" came after a term to find
    bool notNext = false;  // "NOT" came
    bool lastFound = false;
    for (const TypedTerm& typed : typedTerms(withoutControls(text))) {
        if (!typed.quoted && !typed.minus) {
            if (typed.text == QLatin1String("OR")) {
                orNext = lastFound;
                continue;
            }
            if (typed.text == QLatin1String("NOT")) {
                notNext = true;
                continue;
            }
        }
        std::optional<QueryTerm> term = queryTerm(typed.text);
        if (!term) continue;  // punctuation alone is passed over, operators around it stay
        const bool exclude = typed.minus || notNext;
        if (exclude) query.excluded.push_back(std::move(*term));
        else if (orNext) query.groups.back().push_back(std::move(*term));
        else query.groups.push_back({std::move(*term)});
        lastFound = !exclude;
        orNext = notNext = false;
    }
    return query;
}

std::string IndexQuery::wordsMatch() const {
    std::vector<std::string> parts;
    for (const std::vector<QueryTerm>& group : groups) {
        if (group.size() == 1) {
            if (!group[0].words.empty()) parts.push_back(group[0].words);
            continue;
        }
        std::vector<std::string> any;
        for (const QueryTerm& term : group)
            if (term.cjk.empty()) any.push_back(term.words);
        if (any.size() == group.size()) parts.push_back("(" + joined(any, " OR ") + ")");
    }
    if (parts.empty()) return {};
    std::vector<std::string> without;
    for (const QueryTerm& term : excluded)
        if (term.cjk.empty()) without.push_back(term.words);
    const std::string match = joined(parts, " AND ");
    return without.empty() ? match : "(" + match + ") NOT (" + joined(without, " OR ") + ")";
}

}  // namespace corvada
