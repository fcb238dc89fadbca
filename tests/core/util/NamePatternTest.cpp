// Shell-style station name patterns.

#include <gtest/gtest.h>

#include "core/util/NamePattern.h"

namespace tvx {
namespace {

// Pins down how a station name pattern matches: it has to cover the whole name, and letters match
// in either case. One table drives matchesNamePattern; the second test checks how isNamePattern
// tells a pattern from a plain name.
TEST(NamePattern, Matches)
{
    struct Case {
        const char* Pattern;
        const char* Name;
        bool Matches;
    };
    const Case cases[] = {
        {"K*", "KTVX 101.5 Tallahassee", true},
        {"k*", "KTVX 101.5 Tallahassee", true}, // any case
        {"K*", "2TVX Sydney", false},
        {"*Sydney", "2TVX Sydney", true},
        {"*sydney*", "2TVX Sydney", true},
        {"*", "", true},
        {"?", "", false},
        {"K??X*", "KPHX Phoenix", true},
        {"K??X", "KPHX Phoenix", false},
        {"[kw]*", "WXYZ", true},
        {"[!kw]*", "WXYZ", false},
        {"[^kw]*", "2TVX", true},
        {"[0-9]*", "2TVX", true},
        {"[a-c]*", "Bravo", true},
        {"*[", "K[", true},           // an unclosed '[' stands for itself
        {"\\*", "*", true},
        {"\\*", "K", false},
        {"*a*b*c", "xaxbxc", true},
        {"*a*b*c", "xaxbxcx", false},
        {"**x", "abcx", true},
        {"a*", "b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesNamePattern(c.Pattern, c.Name), c.Matches) << c.Pattern << " / " << c.Name;
}

TEST(NamePattern, WhatCountsAsAPattern)
{
    EXPECT_TRUE(isNamePattern("K*"));
    EXPECT_TRUE(isNamePattern("K?TV"));
    EXPECT_TRUE(isNamePattern("[K]TVX"));
    // Digits, spaces and a dot do not make a name a pattern.
    EXPECT_FALSE(isNamePattern("KTVX 101.5 Tallahassee"));
}

} // namespace
} // namespace tvx
