#include "platform/languagechoice.h"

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
    if (!code.isEmpty()) {
        const QLocale chosen(code);
        if (chosen.language() != QLocale::C) return fromLocale(chosen);
    }
    return fromLocale(system);
}

}  // namespace corvada
