// The language the program speaks (setting or system locale → locale, translation, direction),
// and the helpers that translate and fill texts built without widgets.
#include <gtest/gtest.h>

#include "platform/languagechoice.h"
#include "platform/translation.h"

using namespace corvada;

TEST(LanguageChoice, SettingOverridesTheSystemAndRightToLeftLanguagesMirror) {
    struct Case {
        const char* setting;
        const char* system;
        const char* translation;
        Qt::LayoutDirection direction;
        const char* localeName;
    };
    const Case cases[] = {
        {"", "de_DE", "de", Qt::LeftToRight, "de_DE"},        // empty: the system's
        {"de", "en_US", "de", Qt::LeftToRight, "de_DE"},
        {" de_AT ", "en_US", "de", Qt::LeftToRight, "de_AT"},  // blanks ignored, region kept
        {"he", "en_US", "he", Qt::RightToLeft, "he_IL"},      // mirrored though no translation ships
        {"ar_EG", "de_DE", "ar", Qt::RightToLeft, "ar_EG"},
        {"", "he_IL", "he", Qt::RightToLeft, "he_IL"},
        {"en_XA", "he_IL", "en_XA", Qt::LeftToRight, "en_US"},  // pseudo: English numbers
        {"ar_XB", "de_DE", "ar_XB", Qt::RightToLeft, "en_US"},
        {"no-such-language", "fr_FR", "fr", Qt::LeftToRight, "fr_FR"},  // not a code: the system's
        {"xx", "fr_FR", "fr", Qt::LeftToRight, "fr_FR"},                // no language Qt knows
    };
    for (const Case& c : cases) {
        const LanguageChoice choice = chooseLanguage(c.setting, QLocale(QString::fromLatin1(c.system)));
        EXPECT_EQ(choice.translation.toStdString(), c.translation) << c.setting << " / " << c.system;
        EXPECT_EQ(choice.direction, c.direction) << c.setting << " / " << c.system;
        EXPECT_EQ(choice.locale.name().toStdString(), c.localeName) << c.setting << " / " << c.system;
    }
}

TEST(Translation, ValuesAreFilledInOnePass) {
    // A value that holds a placeholder stays as it is; a placeholder without a value stays too.
    EXPECT_EQ(withValues("Open %1 and %2", {"50%2 off", "x"}), "Open 50%2 off and x");
    EXPECT_EQ(withValues("[%2] %1 %3", {"a", "b"}), "[b] a %3");
    EXPECT_EQ(withValues("100% sure", {"a"}), "100% sure");
}

TEST(Translation, WithoutATranslatorTextsAreTheSourceAndCountsReadAsEnglish) {
    EXPECT_EQ(translated("Tests", "Stopped"), "Stopped");
    // No translator and no English translation linked into this program: the "(s)" rule.
    EXPECT_EQ(translated("Tests", "%n post(s)", nullptr, 1), "1 post");
    EXPECT_EQ(translated("Tests", "%n post(s)", nullptr, 0), "0 posts");
    EXPECT_EQ(translated("Tests", "%1: %n new post(s)", nullptr, 12), "%1: 12 new posts");
}
