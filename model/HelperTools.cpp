/*
 * Makes a key readable by changing its underscores to blanks; letter case is kept and no text
 * table is consulted.
 */
#include "model/HelperTools.h"

std::string HelperTools::Localize(std::string_view key) {
    std::string words(key);
    for (char& c : words)
        if (c == '_') c = ' ';
    return words;
}
