#include "platform/languagechoice.h"

#include <QRegularExpression>

namespace corvada {

namespace {

LanguageChoice pseudo(const char* code, Qt::LayoutDirection direction) {
    // Numbers and dates stay English: the pseudo texts are English ones in disguise.
    return {QLocale(QLocale::English, QLocale::UnitedStates), QString::fromLatin1(code), direction};
}

LanguageChoice fromLocale(const QLocale& locale) {
    return {locale, QLocale::languageToCode(locale.language()), locale.textDirection()};
}

}  // namespace

LanguageChoice chooseLanguage(const std::string& setting, const QLocale& system) {
    const QString code = QString::fromStdString(setting).trimmed();
    if (code == QLatin1String(kPseudoLanguage)) return pseudo(kPseudoLanguage, Qt::LeftToRight);
    if (code == QLatin1String(kPseudoRightToLeftLanguage))
        return pseudo(kPseudoRightToLeftLanguage, Qt::RightToLeft);
    // QLocale takes any text and finds a language in it ("no-such" is Norwegian), so only what
    // looks like a code is asked.
    static const QRegularExpression looksLikeCode(QStringLiteral("^[A-Za-z]{2,3}([_-][A-Za-z0-9]{2,4})*$"));
    if (looksLikeCode.match(code).hasMatch()) {
        const QLocale chosen(code);
        if (chosen.language() != QLocale::C) return fromLocale(chosen);
    }
    return fromLocale(system);
}

}  // namespace corvada
