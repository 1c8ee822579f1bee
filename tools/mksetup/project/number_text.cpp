// Parsing and printing of the builder's numbers.
#include "number_text.h"

#include <cstdio>
#include <limits>

// Accepts an optional leading sign and then decimal digits only, so blanks, an empty string or a
// lone sign fail; the digits are summed in 64 bits and negated at the end.
bool ParseInt32(const std::string& text, int32_t* pValue)
{
    size_t i = 0;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        bNegative = text[i++] == '-';
    if (i == text.size())
        return false;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
        // The cap is INT32_MAX + 1, so "-2147483648" survives the loop and is negated into range,
        // while "2147483648" passes here and then fails the range check; the cap also keeps a long
        // digit string from overflowing the 64-bit sum.
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return false;
    }
    if (bNegative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        return false;
    *pValue = static_cast<int32_t>(value);
    return true;
}

bool ParseByteSize(const std::string& text, uint64_t* pBytes)
{
    std::string digits = text;
    uint64_t unit = 1;
    if (!digits.empty()) {
        switch (digits.back()) {
        case 'k': case 'K': unit = 1024; break;
        case 'm': case 'M': unit = 1024 * 1024; break;
        case 'g': case 'G': unit = 1024 * 1024 * 1024; break;
        default: break;
        }
        // The suffix is stripped only when one matched, so "10x" keeps its x and fails the digit
        // check.
        if (unit != 1)
            digits.pop_back();
    }
    if (digits.empty())
        return false;
    uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        // Checked before multiplying: any value at or below (max − 9) / 10 can take one more
        // digit, even 9, without wrapping.
        if (value > (std::numeric_limits<uint64_t>::max() - 9) / 10)
            return false;
        value = value * 10 + uint64_t(c - '0');
    }
    // The unit is applied after the digits, so "16777216G" is rejected here instead of wrapping
    // around.
    if (value > std::numeric_limits<uint64_t>::max() / unit)
        return false;
    *pBytes = value * unit;
    return true;
}

std::string FormatBytes(double nBytes)
{
    static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    int unit = 0;
    // Stops at TiB, since unit < 4 keeps the index within the five names; 13722 bytes becomes 13.4
    // KiB.
    while (nBytes >= 1024 && unit < 4) {
        nBytes /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", nBytes, kUnits[unit]);
    return text;
}
