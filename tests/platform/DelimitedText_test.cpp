/*
 * Checks that DelimitedText and SplitDelimitedText undo each other, and how the splitter reads
 * text that the writer would not produce.
 */
#include "platform/DelimitedText.h"

#include <gtest/gtest.h>

using namespace zentrel;

TEST(DelimitedText, WritesQuotesOnlyWhereNeeded) {
    // A list of one empty string needs quotes, since empty text already stands for the empty list.
    // In a longer list the comma marks the empty item.
    const std::pair<QStringList, QString> cases[] = {
        {{"a b", "c"}, "\"a b\",c"},
        {{}, ""},
        {{""}, "\"\""},
        {{"a", ""}, "a,"},
        {{"", "a"}, ",a"},
        {{"x,y", "say \"hi\""}, "\"x,y\",\"say \"\"hi\"\"\""},
        {{"tab\there", "plain@mail.org"}, "\"tab\there\",plain@mail.org"},
    };
    for (const auto& [items, text] : cases) {
        EXPECT_EQ(DelimitedText(items), text);
        EXPECT_EQ(SplitDelimitedText(text), items) << text.toStdString();
    }
}

TEST(DelimitedText, BlanksAndControlCharactersOutsideQuotesAlsoSeparate) {
    // A quote opens a quoted item at the item's start: "a"b splits into a and b, while x"y keeps
    // its quote as text.
    const std::pair<QString, QStringList> cases[] = {
        {"a b", {"a", "b"}},
        {"  a ,  b  ", {"a", "b"}},
        {"a,,b", {"a", "", "b"}},
        {"a, ", {"a"}},
        {"a\tb\r\nc", {"a", "b", "c"}},
        {"\"unclosed b", {"unclosed b"}},
        {"\"a\"b,c", {"a", "b", "c"}},
        {"x\"y", {"x\"y"}},
        {"   ", {}},
    };
    for (const auto& [text, items] : cases)
        EXPECT_EQ(SplitDelimitedText(text), items) << text.toStdString();
}
