/*
 * Rewrites a device reply line into one canonical text. The line is split on blanks, tabs, CR and
 * LF into at most 16 tokens, and the first two tokens are kept as text. Each later token is read
 * by TokenValue as a 32-bit number and printed back in decimal, or as 0x%08X past an index chosen
 * by the key from kHexLimits. The line is always rewritten once it has two tokens, and the damage
 * found while reading comes back as a message.
 */
#include "comm/reply_line.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace {

constexpr size_t kMaxTokens = 16;
constexpr int kDefaultHexFrom = 15;
// Magnitude saturates at this value, so a long digit string cannot overflow the 64-bit
// accumulator.
constexpr uint64_t kPast32Bits = uint64_t{UINT32_MAX} + 1;
// A negative value fits while its magnitude is at most 2^31, the size of INT32_MIN.
constexpr uint64_t kNegativeLimit = uint64_t{INT32_MAX} + 1;

bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Values at token indexes above the limit print in hexadecimal.
struct HexLimit {
    std::string_view keyPrefix;
    int limit;
};
constexpr std::array<HexLimit, 6> kHexLimits{{
    {"I_F BWRP", 5},
    {"I_F OSDWC", 3},
    {"I_F OSDBWC", 3},
    {"O_F BWRP", 5},
    {"O_F OSDWC", 3},
    {"O_F OSDBWC", 3},
}};

// The first prefix that matches wins, tested against the first two tokens joined by one blank. For
// "I_F OSDWC 1 2 3 4", tokens at index 4 and on print in hex. A key not in the table gets 15, and
// since the last token index is 15, all its values print in decimal.
int HexLimitOf(std::string_view key)
{
    for (const auto& entry : kHexLimits)
        if (key.starts_with(entry.keyPrefix))
            return entry.limit;
    return kDefaultHexFrom;
}

int DigitValue(char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads the leading number of a token as scanf's "%d" or "0x%x" would, in
// 32 bits; `fits` is cleared when it does not fit there, signed or not, and
// the value wraps (never scanf's undefined overflow). Nothing when the token
// has no number at its start.
std::optional<uint32_t> TokenValue(std::string_view token, bool& fits)
{
    const bool hex = token.size() >= 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X');
    size_t pos = hex ? 2 : 0;
    bool negative = false;
    if (pos < token.size() && (token[pos] == '+' || token[pos] == '-')) {
        negative = token[pos] == '-';
        ++pos;
    }
    uint32_t value = 0;
    uint64_t magnitude = 0; // stops growing once past 32 bits
    bool any = false;
    for (; pos < token.size(); ++pos) {
        const int digit = DigitValue(token[pos], hex);
        if (digit < 0)
            break;
        // Wraps modulo 2^32 through unsigned arithmetic, so "4294967297" yields 1.
        value = value * (hex ? 16u : 10u) + static_cast<uint32_t>(digit);
        magnitude = std::min(magnitude * (hex ? 16u : 10u) + static_cast<uint64_t>(digit), kPast32Bits);
        any = true;
    }
    if (!any)
        return std::nullopt;
    // For example, "-2147483648" has magnitude 2^31 and fits, "-2147483649" does not, and
    // "4294967296" reaches kPast32Bits and clears fits.
    if (magnitude > (negative ? kNegativeLimit : UINT32_MAX))
        fits = false;
    // Unsigned negation, so "-1" gives 4294967295, which is what %u then prints.
    return negative ? 0u - value : value;
}

} // namespace

std::string_view NormalizeReplyLine(std::string& line)
{
    std::array<std::string_view, kMaxTokens> tokens;
    size_t count = 0;
    const std::string_view text(line);
    size_t pos = 0;
    // Tokens past the sixteenth are never read, so they vanish from the output.
    while (count < kMaxTokens) {
        while (pos < text.size() && IsSeparator(text[pos]))
            ++pos;
        if (pos == text.size())
            break;
        const size_t start = pos;
        while (pos < text.size() && !IsSeparator(text[pos]))
            ++pos;
        tokens[count++] = text.substr(start, pos - start);
    }
    // A line with fewer than two tokens is left untouched and reported sound.
    if (count < 2)
        return {};

    std::string out;
    out.reserve(line.size() + 8 * count);
    out.append(tokens[0]).append(" ").append(tokens[1]);
    // The key is built from the joined tokens, so tabs or repeated blanks in the received line
    // still match the table.
    const int hexFrom = HexLimitOf(out);
    char number[16];
    // This flag is shared across all tokens, so one overflowing value marks the whole line.
    bool fits = true;
    bool numbers = true;
    for (size_t i = 2; i < count; ++i) {
        const auto read = TokenValue(tokens[i], fits);
        numbers = numbers && read.has_value();
        const uint32_t value = read.value_or(0);
        // Sixteen bytes hold either form: " 4294967295" and " 0xFFFFFFFF" are 11 characters each,
        // plus the NUL.
        const int width = static_cast<int>(i) <= hexFrom ? std::snprintf(number, sizeof number, " %u", value)
                                                         : std::snprintf(number, sizeof number, " 0x%08X", value);
        out.append(number, static_cast<size_t>(width));
    }
    out.append("\r\n");
    line = std::move(out);
    // When a line has both faults, a missing number is reported ahead of an overflow.
    if (!numbers)
        return "a number's place holds no number";
    return fits ? std::string_view() : "a number does not fit in 32 bits";
}

// The damage report is discarded, so a damaged line still comes back rewritten.
std::string NormalizedReplyLine(std::string_view line)
{
    std::string copy(line);
    NormalizeReplyLine(copy);
    return copy;
}
