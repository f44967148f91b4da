// The name of a new file beside another, as both systems' units make it
// for system_create_beside.
#pragma once

#include <cstring>

// Writes to temp (size bytes) the folder part of name (its first folder_n
// bytes), a full stop, the rest of name, and suffix: the name of a file
// beside name that a listing of the folder keeps apart from the others.
// Returns the length of name, where suffix begins one byte later; 0 when
// the name would not fit.
inline std::size_t name_beside(const char *name, std::size_t folder_n, const char *suffix, char *temp, std::size_t size)
{
    std::size_t n = std::strlen(name);
    std::size_t suffix_n = std::strlen(suffix);
    if (n + 1 + suffix_n + 1 > size)
        return 0;
    std::memcpy(temp, name, folder_n);
    temp[folder_n] = '.';
    std::memcpy(temp + folder_n + 1, name + folder_n, n - folder_n);
    std::memcpy(temp + n + 1, suffix, suffix_n + 1);
    return n;
}
