#include <gtest/gtest.h>

#include "app/waitcursor.h"

using corvada::TWaitCursor;

namespace {

// A screen cursor the hooks read and write, starting at a non-default value so the saved
// cursor is visibly the one seen at installation.
struct Screen {
    int cursor = 7;
    TWaitCursor::Hooks hooks() {
        return {[this] { return cursor; }, [this](int c) { cursor = c; }};
    }
};

}  // namespace

TEST(WaitCursor, NestedWaitsRestoreOnlyAtTheOutermostEnd) {
    Screen screen;
    TWaitCursor w;
    w.installHooks(screen.hooks());
    w.BeginWait();
    w.BeginWait();
    w.EndWait();
    EXPECT_EQ(screen.cursor, TWaitCursor::crHourGlass);
    EXPECT_EQ(w.count(), 1);
    w.EndWait();
    EXPECT_EQ(screen.cursor, 7);
    EXPECT_EQ(w.count(), 0);
}

TEST(WaitCursor, EndWaitAtZeroRestoresAndFloors) {
    Screen screen;
    TWaitCursor w;
    w.installHooks(screen.hooks());
    screen.cursor = 3;  // set elsewhere; the saved cursor is never refreshed
    w.EndWait();
    EXPECT_EQ(w.count(), 0);
    EXPECT_EQ(screen.cursor, 7);
    w.BeginWait();
    EXPECT_EQ(w.count(), 1);
    EXPECT_EQ(screen.cursor, TWaitCursor::crHourGlass);
}

TEST(WaitCursor, EveryBeginSetsTheHourglassAgain) {
    Screen screen;
    TWaitCursor w;
    w.installHooks(screen.hooks());
    w.BeginWait();
    screen.cursor = 5;  // someone changed it meanwhile
    w.BeginWait();
    EXPECT_EQ(screen.cursor, TWaitCursor::crHourGlass);
}

TEST(WaitCursor, DestructionRestoresTheSavedCursor) {
    Screen screen;
    {
        TWaitCursor w;
        w.installHooks(screen.hooks());
        w.BeginWait();
    }
    EXPECT_EQ(screen.cursor, 7);
}

TEST(WaitCursor, WorksWithoutHooks) {
    TWaitCursor w;
    w.BeginWait();
    w.EndWait();
    EXPECT_EQ(w.count(), 0);
    EXPECT_EQ(w.savedCursor(), TWaitCursor::crDefault);
}
