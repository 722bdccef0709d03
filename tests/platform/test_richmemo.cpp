// The rich-text control: links found by their attribute, text ranges, clicks and the pointer.
#include "platform/rtf/richmemo.h"
#include "platform/rtf/rtf.h"

#include <QSignalSpy>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace corvada;

namespace {

const QString kUrl = "https://first.example/path";

QByteArray linkField(const QString& url) { return "{\\field{\\*\\fldinst{HYPERLINK \"" + url.toLatin1() + "\"}}{\\fldrslt{" + url.toLatin1() + "}}}"; }

// The link range around p the way the link-action handler finds it: step left while the
// character carries the link attribute, then count link characters from the start.
QString linkAround(const RichMemo& memo, int p)
{
    while (memo.isLinkAt(p)) --p;
    const int start = p + 1;
    int length = 0;
    while (memo.isLinkAt(start + length)) ++length;
    return memo.textRange(start, length);
}

// A point inside the character at index, a fraction of its width from its left edge, in
// viewport coordinates.
QPoint pointIn(RichMemo& memo, int index, double fraction = 0.5)
{
    QTextCursor c(memo.document());
    c.setPosition(index);
    const QRect left = memo.cursorRect(c);
    c.setPosition(index + 1);
    const QRect right = memo.cursorRect(c);
    return QPoint(left.left() + static_cast<int>((right.left() - left.left()) * fraction), left.center().y());
}

}  // namespace

TEST(RichMemo, LinkAtTheVeryStartIsFoundWhole)
{
    RichMemo memo;
    memo.loadRtf("{\\rtf1 " + linkField(kUrl) + " tail}");
    const int n = static_cast<int>(kUrl.size());
    EXPECT_FALSE(memo.isLinkAt(-1));
    for (int i = 0; i < n; ++i) EXPECT_TRUE(memo.isLinkAt(i)) << i;
    EXPECT_FALSE(memo.isLinkAt(n));
    for (const int caret : {0, 1, n / 2, n - 1}) EXPECT_EQ(linkAround(memo, caret), kUrl) << caret;
    EXPECT_EQ(linkAround(memo, n + 2), "");
    EXPECT_EQ(memo.textRange(n, 5), " tail");
}

TEST(RichMemo, LinkAttributeBelongsToTheCharacterItself)
{
    // A link that begins a paragraph, right after a plain paragraph: the character before it is the
    // paragraph mark, and the one before that is plain.
    RichMemo memo;
    memo.loadRtf("{\\rtf1 plain\\par " + linkField(kUrl) + "\\par after}");
    const int start = 6;  // "plain" and its paragraph mark
    EXPECT_FALSE(memo.isLinkAt(start - 2));
    EXPECT_FALSE(memo.isLinkAt(start - 1));
    EXPECT_TRUE(memo.isLinkAt(start));
    const int end = start + static_cast<int>(kUrl.size());
    EXPECT_TRUE(memo.isLinkAt(end - 1));
    EXPECT_FALSE(memo.isLinkAt(end));      // the mark that ends the link's paragraph
    EXPECT_FALSE(memo.isLinkAt(end + 1));  // "after"
    EXPECT_FALSE(memo.isLinkAt(10000));
    EXPECT_EQ(linkAround(memo, start), kUrl);
    EXPECT_EQ(memo.textRange(0, 7), "plain\nh");
    EXPECT_EQ(memo.textRange(end + 1, 1000), "after");
    EXPECT_EQ(memo.textRange(-5, 3), "pla");
}

TEST(RichMemo, ClickOnALinkPlacesTheCaretThereAndReportsIt)
{
    RichMemo memo;
    memo.setReadOnly(true);
    memo.resize(500, 200);
    memo.loadRtf("{\\rtf1 Go to " + linkField(kUrl) + " now\\par second line}");
    memo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
    QSignalSpy spy(&memo, &RichMemo::linkAction);

    const int linkStart = 6;
    const int lastLinkChar = linkStart + static_cast<int>(kUrl.size()) - 1;
    // The right part of the last character puts Qt's caret after the link; it must end up inside.
    const std::pair<int, double> clicks[] = {{linkStart, 0.2}, {linkStart + 5, 0.5}, {lastLinkChar, 0.85}};
    for (const auto& [index, fraction] : clicks) {
        QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, pointIn(memo, index, fraction));
        ASSERT_EQ(spy.count(), 1) << index;
        spy.clear();
        EXPECT_TRUE(memo.isLinkAt(memo.selStart())) << index;
        EXPECT_EQ(linkAround(memo, memo.selStart()), kUrl);
    }

    // Plain characters, the right mouse button and the empty space after a line report nothing,
    // but a plain click still moves the caret.
    QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, pointIn(memo, 1));
    EXPECT_EQ(memo.selStart(), 1);
    QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, pointIn(memo, lastLinkChar + 2));
    QTest::mouseClick(memo.viewport(), Qt::RightButton, {}, pointIn(memo, linkStart + 1));
    QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, QPoint(480, pointIn(memo, 1).y()));
    EXPECT_EQ(spy.count(), 0);
}

TEST(RichMemo, PointerIsAHandOverLinks)
{
    RichMemo memo;
    memo.setReadOnly(true);
    memo.resize(500, 200);
    memo.loadRtf("{\\rtf1 Go to " + linkField(kUrl) + " now}");
    memo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
    QTest::mouseMove(memo.viewport(), pointIn(memo, 8));
    EXPECT_EQ(memo.viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(memo.viewport(), pointIn(memo, 1));
    EXPECT_NE(memo.viewport()->cursor().shape(), Qt::PointingHandCursor);
}

TEST(RichMemo, ExportsItsContentAndUndoesEdits)
{
    RichMemo memo;
    memo.loadRtf("{\\rtf1 {\\b bold} and " + linkField(kUrl) + "}");
    EXPECT_FALSE(memo.document()->isUndoAvailable());  // loading is not an edit

    QTextDocument back;
    readRtf(memo.rtf(), &back);
    EXPECT_EQ(back.toPlainText(), memo.toPlainText());

    memo.moveCursor(QTextCursor::End);
    QTest::keyClicks(&memo, "!!");
    EXPECT_EQ(memo.toPlainText(), "bold and " + kUrl + "!!");
    memo.undo();
    EXPECT_EQ(memo.toPlainText(), "bold and " + kUrl);
    memo.redo();
    EXPECT_EQ(memo.toPlainText(), "bold and " + kUrl + "!!");

    memo.loadRtf("plain text, not RTF");
    EXPECT_EQ(memo.toPlainText(), "plain text, not RTF");
}

// Each paragraph keeps its own direction whatever the window's: one that names none takes it from
// its text, and it starts at that direction's edge.
TEST(RichMemo, ParagraphsKeepTheirOwnDirection)
{
    // Hebrew "shalom" as \uN, an English line, an English line marked right-to-left, and a
    // Hebrew line marked left-to-right.
    const QByteArray rtf = "{\\rtf1 \\u1513?\\u1500?\\u1493?\\u1501? \\par Hello there\\par"
                           "\\rtlpar Marked\\par\\pard\\ltrpar \\u1513?\\u1500?\\u1493?\\u1501?\\par}";
    const Qt::LayoutDirection expected[] = {Qt::RightToLeft, Qt::LeftToRight, Qt::RightToLeft, Qt::LeftToRight};
    for (const Qt::LayoutDirection window : {Qt::LeftToRight, Qt::RightToLeft}) {
        RichMemo memo;
        memo.setLayoutDirection(window);
        memo.resize(400, 300);
        memo.loadRtf(rtf);
        memo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
        const QTextDocument* doc = memo.document();
        ASSERT_EQ(doc->blockCount(), int(std::size(expected)));
        const int middle = memo.viewport()->width() / 2;
        for (int i = 0; i < doc->blockCount(); ++i) {
            const QTextBlock block = doc->findBlockByNumber(i);
            EXPECT_EQ(block.textDirection(), expected[i]) << window << " " << i;
            const bool startsAtRight = memo.cursorRect(QTextCursor(block)).x() > middle;
            EXPECT_EQ(startsAtRight, expected[i] == Qt::RightToLeft) << window << " " << i;
        }
    }
}

// A long document shown in the view is laid out from the top in steps between events, not all at
// once on loading it: the first screens at once (the scroll bar already knows there is more), the
// end later, with the caret and the view at the start.
TEST(RichMemo, LongDocumentIsLaidOutInStepsFromTheTop)
{
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int n = 0; n < 2000; ++n) rtf += "Paragraph " + QByteArray::number(n) + " of a long post about toast.\\par ";
    rtf += "}";
    RichMemo memo;
    memo.resize(400, 300);
    memo.show();
    memo.loadRtf(rtf);
    QTextDocument* doc = memo.document();
    ASSERT_GE(doc->blockCount(), 2000);
    const auto laidOut = [&](const QTextBlock& b) { return b.layout() && b.layout()->lineCount() > 0; };
    EXPECT_TRUE(laidOut(doc->firstBlock()));
    EXPECT_FALSE(laidOut(doc->lastBlock().previous()));
    EXPECT_EQ(memo.textCursor().position(), 0);
    EXPECT_GT(memo.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(memo.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return laidOut(doc->lastBlock().previous()); }, 5000));
    EXPECT_EQ(memo.verticalScrollBar()->value(), 0);
}
