/*
 * Checks the process launcher and the machine identity. runCapture and runAndWait start a program
 * with an argument list passed unchanged, and report through an out-parameter whether it started
 * and, for runAndWait, its exit code. machineIdentityOf hashes a disk serial, a machine GUID and a
 * salt into a 32-digit hex MD5, and the last test ties computeMachineIdentity to the sources it
 * reads on this computer.
 */
#include <gtest/gtest.h>

#include <regex>

#include "platform/machineidentity.h"
#include "platform/processlauncher.h"
#include "storage/config.h"
#include "storage/forumsecrets.h"
#include "storage/textfile.h"

using namespace corvada;

TEST(ProcessLauncher, PassesArgumentsWithoutAShell) {
    bool started = false;
    const std::string out =
        runCapture("printf", {"%s|", "a b", "x;echo injected", "$HOME", "'q'", "*"}, &started);
    EXPECT_TRUE(started);
    EXPECT_EQ(out, "a b|x;echo injected|$HOME|'q'|*|");
}

TEST(ProcessLauncher, CaptureIgnoresExitStatusAndStandardError) {
    // Only standard output is kept, and the exit status 5 does not stop the captured text from
    // being returned.
    EXPECT_EQ(runCapture("sh", {"-c", "printf out; printf err >&2; exit 5"}), "out");
    // 200000 bytes of output must be read in full.
    std::string big = runCapture("sh", {"-c", "head -c 200000 /dev/zero"});
    EXPECT_EQ(big.size(), 200000u);
}

TEST(ProcessLauncher, ProgramThatCannotStartIsDetected) {
    bool started = true;
    EXPECT_EQ(runCapture("no-such-program-corvada", {}, &started), "");
    EXPECT_FALSE(started);
    EXPECT_FALSE(runAndWait("/nonexistent/editor", {"file.rtf"}));
    EXPECT_FALSE(runAndWait("/", {}));  // a folder is not a program
    EXPECT_FALSE(runAndWait("", {}));
}

TEST(ProcessLauncher, RunAndWaitWaitsForTheEndAndReportsTheStatus) {
    int code = -2;
    EXPECT_TRUE(runAndWait("sh", {"-c", "sleep 0.2; exit 3"}, &code));
    EXPECT_EQ(code, 3);
    EXPECT_TRUE(runAndWait("true", {}, &code));
    EXPECT_EQ(code, 0);
}

// Expected digests from Python's hashlib.md5.
TEST(MachineIdentity, DigestRule) {
    const std::string salt = "jhyombvkmoyhojykmyomyo";
    EXPECT_EQ(machineIdentityOf("", "", salt), "173232b006fba36ba2b1b840f6a4d54e");
    EXPECT_EQ(machineIdentityOf("WD-123", "", salt), "33449043a3c103859f1fbd5d6b89940b");
    // Splitting "WD-123" into "WD-" and "123" gives the same digest, so the two parts are joined
    // without any separator.
    EXPECT_EQ(machineIdentityOf("WD-", "123", salt), "33449043a3c103859f1fbd5d6b89940b");
    // Worked: with plain inputs the rule is MD5 of serial, GUID and salt concatenated in that
    // order.
    EXPECT_EQ(machineIdentityOf("a", "b", "c"), md5Hex("abc"));
}

TEST(MachineIdentity, StableAndBuiltFromTheSourcesOfThisComputer) {
    const std::string first = computeMachineIdentity();
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{32}"))) << first;
    EXPECT_EQ(computeMachineIdentity(), first);
    const std::string serial = diskSerialText();
    EXPECT_EQ(serial, trim(serial));
    // The GUID takes part only when the disk serial is empty, so the expected value passes an
    // empty GUID whenever a serial exists.
    const std::string guid = serial.empty() ? machineGuidText() : "";
    EXPECT_EQ(first, machineIdentityOf(serial, guid, defaultConfig().secrets.identitySalt));
}
