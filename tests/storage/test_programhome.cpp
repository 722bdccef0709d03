/*
 * Tests how the program chooses its home folder. programHomeFor keeps the executable's folder when
 * that folder holds its own corvada.ini or when no installed defaults are found; an installed
 * program instead gets a per-user folder under the XDG data home, filled once from share/corvada.
 * That filling copies corvada.ini and writes data/newForum.rtf from welcome.rtf with @WEBSITE@
 * replaced by the configured site, and prepareUserProgramFolder returns an empty string on success
 * and a message otherwise. The last test checks that the shipped corvada.ini parses to the
 * built-in configuration.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <regex>

#include "storage/config.h"
#include "storage/programhome.h"
#include "storage/textfile.h"
#include "support/tempdir.h"

using namespace corvada;
using corvada::test::slurp;
using corvada::test::spit;

namespace {

// Sets (or with nullopt unsets) an environment variable for one scope.
class ScopedEnv {
public:
    // Remembers any current value before changing it, so the destructor can restore it, or unset
    // the variable if there was none.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Keeps the caller's pointer, so the name must outlive the object; the string literals used
    // here do.
    const char* name_;
    std::optional<std::string> old_;
};

// Returns the permission bits including setuid, setgid and sticky (mask 07777), or -1 when stat
// fails.
int modeOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

// A prefix as cmake --install lays it out: bin/ and share/corvada/.
struct InstalledPrefix {
    test::TempDir root;
    // Members are initialized in declaration order, so root already exists when bin and share are
    // built from it.
    std::string bin = root.file("bin/");
    std::string share = root.file("share/corvada/");
    InstalledPrefix() {
        createFolder(root.file("bin"));
        createFolder(root.file("share"));
        createFolder(share);
        spit(share + "corvada.ini", "[URLS]\nWebSite=https://site.example/\n");
        // Two placeholders, one followed by a path, show that every occurrence is replaced.
        spit(share + "welcome.rtf", "{\\rtf1 see @WEBSITE@/faq and @WEBSITE@}");
    }
};

}  // namespace

TEST(ProgramHome, InstalledMeansTheDefaultUnderShareAndNoneBesideTheProgram) {
    // Worked: /usr/bin/ gives /usr/share/corvada/, and /opt/corvada/bin without a trailing slash
    // gives /opt/corvada/share/corvada/.
    EXPECT_EQ(installedDefaultsFolder("/usr/bin/"), "/usr/share/corvada/");
    EXPECT_EQ(installedDefaultsFolder("/opt/corvada/bin"), "/opt/corvada/share/corvada/");

    InstalledPrefix prefix;
    // Installed defaults exist under share/corvada and bin holds no corvada.ini, so the program
    // counts as installed.
    EXPECT_TRUE(runsInstalled(prefix.bin));
    // A program folder of its own beside the executable wins over the installed defaults.
    spit(prefix.bin + "corvada.ini", "");
    EXPECT_FALSE(runsInstalled(prefix.bin));
    EXPECT_EQ(programHomeFor(prefix.bin), prefix.bin);
    // Neither file: a broken install, which keeps the executable's folder and so the refusal.
    test::TempDir bare;
    createFolder(bare.file("bin"));
    EXPECT_FALSE(runsInstalled(bare.file("bin/")));
    EXPECT_EQ(programHomeFor(bare.file("bin/")), bare.file("bin/"));
}

TEST(ProgramHome, UserFolderFollowsXdgDataHomeWhenAbsolute) {
    // HOME is fixed so the fallback path is known in advance.
    ScopedEnv home("HOME", "/home/someone");
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/data/someone/");
        // An absolute XDG_DATA_HOME gives its corvada subfolder.
        EXPECT_EQ(userProgramFolder(), "/data/someone/corvada/");
    }
    // An empty or relative value is ignored and the fallback under HOME is used.
    for (const char* ignored : {"", "relative/share"}) {
        ScopedEnv xdg("XDG_DATA_HOME", std::string(ignored));
        EXPECT_EQ(userProgramFolder(), "/home/someone/.local/share/corvada/") << ignored;
    }
    ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(userProgramFolder(), "/home/someone/.local/share/corvada/");
}

TEST(ProgramHome, FirstStartOfAnInstalledProgramMakesAPrivateFolderFromTheDefaults) {
    InstalledPrefix prefix;
    test::TempDir home;
    ScopedEnv homeVar("HOME", home.path());
    // With XDG_DATA_HOME unset, the folder lands under the temporary HOME.
    ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);

    const std::string folder = programHomeFor(prefix.bin);
    ASSERT_EQ(folder, home.file(".local/share/corvada/"));
    // Each folder level created on the way gets mode 0700, not only the last.
    for (const char* made : {".local", ".local/share", ".local/share/corvada",
                             ".local/share/corvada/data"})
        EXPECT_EQ(modeOf(home.file(made)), 0700) << made;
    // Copied files are given mode 0600.
    EXPECT_EQ(modeOf(folder + "corvada.ini"), 0600);
    EXPECT_EQ(slurp(folder + "corvada.ini"), slurp(prefix.share + "corvada.ini"));
    EXPECT_EQ(modeOf(folder + "data/newForum.rtf"), 0600);
    EXPECT_EQ(slurp(folder + "data/newForum.rtf"),
              "{\\rtf1 see https://site.example/faq and https://site.example}");

    // Later starts keep what the user has and tighten a folder someone loosened.
    spit(folder + "corvada.ini", "[URLS]\nWebSite=https://mine.example\n");
    spit(folder + "data/newForum.rtf", "edited");
    // Loosens the folder to 0755 so the next start has to tighten it again.
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(programHomeFor(prefix.bin), folder);
    // The folder is back to 0700, while the user's edited files below stay untouched.
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(slurp(folder + "corvada.ini"), "[URLS]\nWebSite=https://mine.example\n");
    EXPECT_EQ(slurp(folder + "data/newForum.rtf"), "edited");
}

TEST(ProgramHome, WelcomeLinksTheUsersSiteAndIsOptional) {
    InstalledPrefix prefix;
    test::TempDir user;
    // A configuration the user kept from before gives the welcome document's links.
    ASSERT_TRUE(createFolder(user.file("corvada")));
    spit(user.file("corvada/corvada.ini"), "[URLS]\nWebSite=https://own.example\n");
    // A corvada.ini already in the user folder is kept, and its WebSite, not the installed one,
    // fills the welcome document.
    EXPECT_EQ(prepareUserProgramFolder(user.file("corvada/"), prefix.share), "");
    EXPECT_EQ(slurp(user.file("corvada/data/newForum.rtf")),
              "{\\rtf1 see https://own.example/faq and https://own.example}");

    // Without an installed welcome document the program's placeholder takes over later.
    ASSERT_TRUE(deleteFile(prefix.share + "welcome.rtf"));
    EXPECT_EQ(prepareUserProgramFolder(user.file("other/"), prefix.share), "");
    EXPECT_TRUE(fileExists(user.file("other/corvada.ini")));
    // Without welcome.rtf, preparation still succeeds and copies corvada.ini but writes no
    // newForum.rtf.
    EXPECT_FALSE(fileExists(user.file("other/data/newForum.rtf")));
}

TEST(ProgramHome, ProblemsAreReportedNotHidden) {
    InstalledPrefix prefix;
    test::TempDir user;
    spit(user.file("taken"), "a file where the folder should be");
    // A regular file where a parent folder should be makes preparation return a message.
    EXPECT_NE(prepareUserProgramFolder(user.file("taken/corvada/"), prefix.share), "");
    ASSERT_TRUE(deleteFile(prefix.share + "corvada.ini"));
    // Without the installed corvada.ini, preparation fails and leaves no partial copy behind.
    EXPECT_NE(prepareUserProgramFolder(user.file("fresh/"), prefix.share), "");
    EXPECT_FALSE(fileExists(user.file("fresh/corvada.ini")));
}

// The shipped default configuration must give exactly the built-in values, with its commented
// secrets as written too, so a user who uncomments one changes nothing by accident.
TEST(ProgramHome, ShippedDefaultConfigurationIsTheBuiltInOne) {
    const std::string shipped = slurp(CORVADA_SHARE_DIR "/corvada.ini");
    ASSERT_FALSE(shipped.empty());
    // Drops the semicolon from every line that starts with ";name=", turning commented settings
    // on; the ASSERT_NE below proves at least one such line exists.
    const std::string uncommented = std::regex_replace(shipped, std::regex(R"(\n;(\w+=))"), "\n$1");
    ASSERT_NE(uncommented, shipped);
    const Config builtIn = defaultConfig();
    // Both the shipped text and its uncommented form must parse to the built-in values.
    for (const std::string& text : {shipped, uncommented}) {
        const Config c = parseConfig(text);
        EXPECT_EQ(c.editorPath, builtIn.editorPath);
        EXPECT_EQ(c.gatewayPrefix, builtIn.gatewayPrefix);
        EXPECT_EQ(c.fallbackGateways, builtIn.fallbackGateways);
        EXPECT_EQ(c.serviceHost, builtIn.serviceHost);
        EXPECT_EQ(c.webSite, builtIn.webSite);
        EXPECT_EQ(c.pinataApi, builtIn.pinataApi);
        EXPECT_EQ(c.infuraApi, builtIn.infuraApi);
        EXPECT_EQ(c.paymentPage, builtIn.paymentPage);
        EXPECT_EQ(c.documentation, builtIn.documentation);
        EXPECT_EQ(c.faq, builtIn.faq);
        EXPECT_EQ(c.pricing, builtIn.pricing);
        EXPECT_EQ(c.veilmail, builtIn.veilmail);
        EXPECT_EQ(c.supportEmail, builtIn.supportEmail);
        EXPECT_EQ(c.showminimwarn, builtIn.showminimwarn);
        EXPECT_EQ(c.caFile, builtIn.caFile);
        EXPECT_EQ(c.readTimeoutSeconds, builtIn.readTimeoutSeconds);
        const Secrets& s = c.secrets;
        const Secrets& d = builtIn.secrets;
        // Member pointers let one loop compare each listed Secrets field between the parsed and
        // built-in configurations.
        for (auto field : {&Secrets::secretFilePassphrase, &Secrets::credentialsPassphrase,
                           &Secrets::passwordHashSalt, &Secrets::editorRoleSalt,
                           &Secrets::viewerRoleSalt, &Secrets::identitySalt,
                           &Secrets::availabilitySalt, &Secrets::creationSalt, &Secrets::joinSalt,
                           &Secrets::readDescSalt, &Secrets::controlSalt, &Secrets::verifySalt,
                           &Secrets::permitSalt, &Secrets::registerSalt, &Secrets::draftNameSalt})
            EXPECT_EQ(s.*field, d.*field);
    }
}
