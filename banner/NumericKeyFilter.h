#pragma once

namespace korvane {

inline constexpr char discardedKey = '\0';

// The rule of the IP and port fields, one typed 8-bit character at a time: digits, the full stop
// and Backspace pass unchanged, everything else becomes discardedKey. No state: the number of
// full stops or digits is not checked.
constexpr char filterNumericKey(char key)
{
    const signed char c = static_cast<signed char>(key);
    if (c >= '0' && c <= '9')
        return key;
    if (c == '\b' || c == '.')
        return key;
    return discardedKey;
}

} // namespace korvane
