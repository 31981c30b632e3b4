/*
 * Converts between QString and UTF-8 std::string, and between the comma-separated text forms and
 * the rectangles, points, sizes, resolution triples and integer lists they hold. The readers for
 * rectangles, points and triples share ScanFields, which fills fields in order and stops at the
 * first bad one, so every field after it keeps its starting value; the writers share JoinFields.
 * TextToIntList is looser, reading each piece's leading number and clamping it to 32 bits. The
 * attribute helpers trim blanks and accept an integer only when it fills the whole text.
 */
#include <charconv>
#include "core/text_helpers.h"

#include <QString>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// Scans up to `count` comma-separated decimal fields the way "%d,%d,..."
// would: blanks before a number are skipped, the comma must follow the
// number at once. The first field that does not scan or does not fit in 32
// bits ends the scan. Returns the number of fields stored; `stop`, when
// given, is where the scan ended.
int ScanFields(const std::string& text, int32_t* const fields[], int count, const char** stop = nullptr)
{
    // c_str ends in a NUL, so both the comma test and strtoll stop at the text's end.
    const char* p = text.c_str();
    if (stop)
        *stop = p;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            // In "1, 2" the comma follows 1 at once and strtoll skips the blank before 2; in "1
            // ,2" the blank fails this test and the scan stops with 1 field.
            if (*p != ',') {
                return i;
            }
            ++p;
        }
        char* end = nullptr;
        // strtoll sets errno only on overflow, so a value left from earlier would wrongly reject
        // the field.
        errno = 0;
        const long long value = std::strtoll(p, &end, 10);
        // No digits, or outside int32: "3000000000" is rejected and its field is left as it was.
        if (end == p || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) {
            return i;
        }
        *fields[i] = static_cast<int32_t>(value);
        p = end;
        // Moved only past a stored number, so after a failed field it stays just after the last
        // good number, often on a comma.
        if (stop)
            *stop = p;
    }
    return count;
}

// The fields TextToTriple takes: three with exactly two commas, else two.
int TripleFieldCount(const std::string& text)
{
    // "1920,1080,60" gives 3; "1920,1080" and "1,2,3,4" give 2, the latter reading only 1 and 2.
    return std::count(text.begin(), text.end(), ',') == 2 ? 3 : 2;
}

std::string JoinFields(std::initializer_list<int32_t> fields)
{
    std::string text;
    for (int32_t f : fields) {
        if (!text.empty()) {
            text += ',';
        }
        text += std::to_string(f);
    }
    return text;
}

// One list piece: blanks, a sign and the digits before anything else.
int32_t LeadingInt(const std::string& text, size_t begin, size_t end)
{
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t' || text[begin] == '\r' || text[begin] == '\n'))
        ++begin;
    bool negative = false;
    if (begin < end && (text[begin] == '+' || text[begin] == '-')) {
        negative = text[begin] == '-';
        ++begin;
    }
    int64_t value = 0;
    for (; begin < end && text[begin] >= '0' && text[begin] <= '9'; ++begin)
        value = std::min<int64_t>(value * 10 + (text[begin] - '0'), int64_t(1) << 32);
    value = negative ? -value : value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

std::string IntListToText(const std::vector<int32_t>& values)
{
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += ',';
        text += std::to_string(values[i]);
    }
    return text;
}

std::vector<int32_t> TextToIntList(const std::string& text)
{
    std::vector<int32_t> values;
    size_t start = 0;
    // `<=` lets the piece after the last comma be read too: "1,,2," gives pieces "1", "", "2", ""
    // and so [1, 2].
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        // Only empty pieces are skipped; a piece of blanks, or of letters, gives 0.
        if (comma > start)
            values.push_back(LeadingInt(text, start, comma));
        start = comma + 1;
    }
    return values;
}

std::string CStringToStd(const QString& text)
{
    return text.toUtf8().toStdString();
}

QString StdToCString(const std::string& text)
{
    // With the length given, the whole string is converted, NUL bytes included.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string IntToString(int value)
{
    return std::to_string(value);
}

std::string RectToText(const Rect& rect)
{
    return JoinFields({rect.left, rect.top, rect.right, rect.bottom});
}

Rect TextToRect(const std::string& text)
{
    Rect rect;
    if (!text.empty()) {
        int32_t* const fields[] = {&rect.left, &rect.top, &rect.right, &rect.bottom};
        // The count is ignored; fields not scanned keep what Rect's construction gave them.
        ScanFields(text, fields, 4);
    }
    return rect;
}

std::string PointToText(const Point& point)
{
    return JoinFields({point.x, point.y});
}

std::string PointToText(const Size& size)
{
    return JoinFields({size.cx, size.cy});
}

Point TextToPoint(const std::string& text)
{
    Point point;
    if (!text.empty()) {
        int32_t* const fields[] = {&point.x, &point.y};
        ScanFields(text, fields, 2);
    }
    return point;
}

Size TextToSize(const std::string& text)
{
    const Point p = TextToPoint(text);
    return Size{p.x, p.y};
}

std::string TripleToText(const ResolutionTriple& triple)
{
    return JoinFields({triple.width, triple.height, triple.rate});
}

ResolutionTriple TextToTriple(const std::string& text)
{
    // The rate stays 60 when only width and height are read.
    ResolutionTriple triple{0, 0, 60};
    if (text.empty()) {
        return triple;
    }
    int32_t* const fields[] = {&triple.width, &triple.height, &triple.rate};
    // "1920,1080,30" gives (1920,1080,30); "1920,1080" gives (1920,1080,60); "1920,x" gives
    // (1920,0,60).
    ScanFields(text, fields, TripleFieldCount(text));
    return triple;
}

bool IsWholeTriple(const std::string& text)
{
    ResolutionTriple triple;
    int32_t* const fields[] = {&triple.width, &triple.height, &triple.rate};
    const int count = TripleFieldCount(text);
    const char* stop = nullptr;
    // Fewer fields than TextToTriple would take means a field it reads is not a whole number.
    if (ScanFields(text, fields, count, &stop) < count)
        return false;
    const std::string_view rest(stop);
    // A leading comma means fields TextToTriple leaves unread ("1,2,3,4" after 1 and 2); otherwise
    // only blanks may follow, so "1920,1080,60x" fails.
    return rest.starts_with(',') || TrimAttributeText(rest).empty();
}

bool TriplesDiffer(const ResolutionTriple& a, const ResolutionTriple& b)
{
    return !(a == b);
}

bool IsTripleInvalid(const ResolutionTriple& t)
{
    // A zero or negative width, height or rate counts as invalid.
    return t.width < 1 || t.height < 1 || t.rate < 1;
}

std::string_view TrimAttributeText(std::string_view s)
{
    const size_t begin = s.find_first_not_of(" \t\r\n");
    // An empty or all-blank text gives the empty view.
    if (begin == std::string_view::npos)
        return {};
    const size_t end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

std::optional<int64_t> ParseAttributeInteger(std::string_view text)
{
    text = TrimAttributeText(text);
    // from_chars takes no '+', so one is dropped first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Empty after trimming ("" or "+"), out of int64 range, or with characters left over ("12a"):
    // no value.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}
