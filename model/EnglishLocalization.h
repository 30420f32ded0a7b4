#pragma once
// The one English text table of the card game. Keys are compared ignoring letter case.
#include <string>
#include <string_view>

class EnglishLocalization {
public:
    // The table's text for `key`; a missing key comes back with its underscores turned into blanks (letter case
    // kept); the empty text comes back unchanged. Never fails.
    static std::string LocalizeEnglish(std::string_view key);

    // Number of entries in the table.
    static size_t Count();
    // Whether the table holds `key` (ignoring case).
    static bool Contains(std::string_view key);
};
