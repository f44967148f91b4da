/*
 * Accepts a line in one forward scan: padding, the code character, padding.
 */
#include "group_code.h"

bool is_code_text(const char *text, std::size_t n, char code)
{
    if (n > line_text_max)
        return false;
    std::size_t i = 0;
    while (i < n && is_pad(text[i]))
        i++;
    // Empty or all-padding text stops here, before text[n] is read.
    if (i == n || text[i] != code)
        return false;
    // A second digit fails: "00" is not code '0'.
    for (i++; i < n; i++)
        if (!is_pad(text[i]))
            return false;
    return true;
}
