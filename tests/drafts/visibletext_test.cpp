/*
 * Checks that scanVisibleText gives exactly the text that rtfVisibleText gives, or declines. Every
 * document in the first list must be accepted and match the reader. Every document in the second
 * list (a picture, code page 932 bytes, a charset 128 font, non-RTF input) must be refused. For
 * those, searchableText must still return the reader's text.
 */
#include <gtest/gtest.h>

#include "drafts/visibletextscan.h"
#include "platform/rtf/rtf.h"

namespace corvada {
namespace {

// The lean pass must give exactly what the full reader gives, or step aside.
TEST(VisibleTextScan, AgreesWithTheReader) {
    const char* const documents[] = {
        "{\\rtf1\\ansi Hello {\\b bold} world\\par second\\par}",
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}}"
        "{\\colortbl ;\\red255\\green0\\blue0;}{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1"
        "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang9 Caf\\'e9 na\\'efve \\cf1 r\\u233?sum\\u233?\\par\n"
        "\\par\n\\par last}",
        "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Times;}}\\f1 \\'cf\\'f0\\f0 \\'cf}",
        "{\\rtf1\\ansicpg1251 \\'cf\\'f0\\'e8}",
        "{\\rtf1\\uc2 a\\u8364XXb\\uc0\\u8364 c{\\uc1\\u937?}\\u937 d}",
        "{\\rtf1 x\\u-10179?\\u-8704?y\\u-10179? z}",  // surrogate pair, then a lone high one
        "{\\rtf1 \\u-10179?a\\u-8704?{\\u-10179?}\\u-8704?}",  // broken by text and by a group
        "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://a.b/\"}{\\fldrslt link text}} after}",
        "{\\rtf1 a\\tab b\\line c\\~d\\_e\\-f\\emdash\\bullet\\ldblquote q\\rdblquote\\{\\}\\\\}",
        "{\\rtf1 quok{\\i kab}erry{\\*\\bkmkstart x}{\\*\\unknown hidden}{\\info{\\title T}}!}",
        "{\\rtf1 {\\header head}{\\footnote note}body\\sect more\\page end\\row}",
        "{\\rtf1 a\\\nb\\\rc\\par}",
        "{\\rtf1 {\\object{\\*\\objdata 0102}{\\result shown}}}",
        "{\\rtf1 {\\*\\shppict shown}{\\nonshppict hidden}}",
        "{\\rtf1\\mac \\'8e\\pc \\'82}",
        "{\\rtf1 ctrl\\'01\\'09tab}trailing outside",
        "{\\rtf1 \\*\\b starred format {\\*\\b x}y}",
        "{\\rtf1 unclosed {\\b group",
    };
    for (const char* doc : documents) {
        QString scanned;
        // Fatal, so a declined document ends the test instead of comparing against an empty
        // result.
        ASSERT_TRUE(scanVisibleText(doc, scanned)) << doc;
        EXPECT_EQ(scanned, rtfVisibleText(QByteArray(doc))) << doc;
    }
}

TEST(VisibleTextScan, LeavesPicturesAndMultiByteTextToTheReader) {
    const char* const documents[] = {
        "{\\rtf1 before{\\pict\\pngblip 89504e47}after}",
        "{\\rtf1\\ansicpg932 \\'82\\'a0}",
        "{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 \\'82\\'a0}",
        "not rtf at all",
    };
    for (const char* doc : documents) {
        QString scanned;
        EXPECT_FALSE(scanVisibleText(doc, scanned)) << doc;
        // For documents the scan refuses, searchableText must still give the reader's text.
        EXPECT_EQ(searchableText(QByteArray(doc)), rtfVisibleText(QByteArray(doc))) << doc;
    }
}

}  // namespace
}  // namespace corvada
