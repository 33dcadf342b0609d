/*
 * Turns free text into a gtest parameter name made only of letters, digits and underscores.
 */
#include "support/CaseNames.h"

namespace support {

std::string CaseName(std::string_view text)
{
    std::string name;
    bool gap = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A minus becomes "minus" only when a digit follows it. So "-5" gives "minus5", and "a-5"
        // gives "a_", then "a_minus", then "a_minus5"; gap is cleared so that no second underscore
        // is added.
        if (c == '-' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
            if (!name.empty())
                name += '_';
            name += "minus";
            gap = false;
            continue;
        }
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!keep) {
            // A separator at the start sets no gap, so a name never begins with '_'. A separator
            // at the end adds nothing, because gap only acts before a kept character.
            gap = !name.empty();
            continue;
        }
        if (gap)
            name += '_';
        gap = false;
        name += c;
    }
    return name.empty() ? std::string("empty") : name;
}

} // namespace support
