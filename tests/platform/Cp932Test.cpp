#include "platform/text/Cp932.h"

#include <gtest/gtest.h>

using namespace koravel;

namespace {

QByteArray hex(const char* h) { return QByteArray::fromHex(h); }

}  // namespace

TEST(Cp932Test, JapaneseTextRoundTrips) {
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("ABC 123"), QByteArray("ABC 123")},
        {QStringLiteral("有馬記念"), hex("974c946e8b4c944f")},
        {QStringLiteral("　"), hex("8140")},            // full-width space
        {QStringLiteral("’"), hex("8166")},             // right single quotation mark
        {QStringLiteral("ｱｲｳﾞ"), hex("b1b2b3de")},      // half-width katakana: one byte each
        {QStringLiteral("～①髙"), hex("81608740fbfc")},  // code page 932's own characters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ToCp932(c.text).toHex(), c.bytes.toHex());
        EXPECT_EQ(FromCp932(c.bytes), c.text);
    }
}

TEST(Cp932Test, WhatCannotBeConvertedIsMarked) {
    // A character code page 932 cannot hold becomes one "?", also outside the basic plane.
    EXPECT_EQ(ToCp932(QStringLiteral("a한b")), QByteArray("a?b"));
    EXPECT_EQ(ToCp932(QString::fromUtf8("a\xf0\xa0\xae\xb7" "b")), QByteArray("a?b"));

    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {hex("41a041"), QStringLiteral("A\uFFFDA")},  // a byte that is no character
        {hex("418120"), QStringLiteral("A\uFFFD ")},  // a lead byte without its trail
        {hex("4181"), QStringLiteral("A\uFFFD")},     // cut at the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(FromCp932(c.bytes), c.text);
    }
}
