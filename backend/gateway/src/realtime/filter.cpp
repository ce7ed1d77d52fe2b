/*
 * Parses row filters written as column=op.value and evaluates them in two ways: as an SQL
 * condition with parameters, or in memory against a JSON row. For the second way, RowMatcher turns
 * filter operands and row values into the same normalised Value for the column's type, so that
 * equal values have equal fields, and then compares them. What cannot be read exactly yields
 * Match::Unknown and no guess. eqKey() and rowKey() reduce one equality term to a string, by which
 * filters and rows can be paired before the full match.
 */
#include "realtime/filter.h"

#include <algorithm>
#include <cctype>

#include <boost/json/value.hpp>

namespace gw::realtime {

namespace {

constexpr std::size_t kMaxInValues = 100;

// Accepts lower-case names of up to 63 characters, PostgreSQL's default identifier limit. With no
// quotes or backslashes possible, filterSql() can put the name between double quotes without
// escaping.
bool validColumn(std::string_view s)
{
    if (s.empty() || s.size() > 63)
        return false;
    if (!(s[0] == '_' || (s[0] >= 'a' && s[0] <= 'z')))
        return false;
    for (char c : s)
        if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// Splits at commas outside parentheses and double quotes.
std::vector<std::string_view> splitTop(std::string_view s)
{
    // For id=in.(1,2),type=eq.X this gives two parts, since the comma in the list sits at depth 1.
    // The parts are views into `s` and live as long as its text. Empty input gives one empty part,
    // not zero.
    std::vector<std::string_view> parts;
    int depth = 0;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (quoted) {
            // An escaped character is stepped over, so \" does not end the quoted stretch.
            if (c == '\\' && i + 1 < s.size())
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == '"')
            quoted = true;
        else if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (c == ',' && depth == 0) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(s.substr(start));
    return parts;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// One element of an in-list: plain, or double-quoted with backslash escapes.
bool inValue(std::string_view s, std::string &out)
{
    // A quoted "" is a valid empty string, while a plain empty element is refused; that is how
    // in.() and in.(1,,2) become errors.
    s = trim(s);
    out.clear();
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
        for (std::size_t i = 1; i + 1 < s.size(); ++i) {
            // A backslash right before the closing quote has nothing to escape and is kept as a
            // character.
            if (s[i] == '\\' && i + 2 < s.size())
                ++i;
            out.push_back(s[i]);
        }
        return true;
    }
    if (s.find('"') != std::string_view::npos)
        return false;
    out = std::string(s);
    return !out.empty();
}

// A text array literal for = ANY($n).
std::string arrayLiteral(const std::vector<std::string> &values)
{
    // Each element is quoted, so commas, braces, an empty string or the word NULL stay plain text:
    // a and b"c become {"a","b\"c"}.
    std::string out = "{";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += ',';
        out += '"';
        for (char c : values[i]) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

} // namespace

// Returns nullopt with `error` set at the first bad part. Blank text gives an empty filter, which
// filterSql() turns into "true" and RowMatcher matches with every row.
std::optional<Filter> parseFilter(std::string_view text, std::string &error)
{
    Filter f;
    if (trim(text).empty())
        return f;
    for (std::string_view part : splitTop(text)) {
        part = trim(part);
        auto eq = part.find('=');
        // The dot is searched for after the equals sign, and the first one ends the operator;
        // price=gte.1.5 gives the operator gte and the value 1.5.
        auto dot = eq == std::string_view::npos ? eq : part.find('.', eq + 1);
        if (dot == std::string_view::npos) {
            error = "filter \"" + std::string(part) + "\" is not column=op.value";
            return std::nullopt;
        }
        Condition c;
        c.column = std::string(trim(part.substr(0, eq)));
        c.op = std::string(part.substr(eq + 1, dot - eq - 1));
        std::string_view value = part.substr(dot + 1);
        if (!validColumn(c.column)) {
            error = "invalid column name \"" + c.column + "\"";
            return std::nullopt;
        }
        if (c.op == "in") {
            if (value.size() < 2 || value.front() != '(' || value.back() != ')') {
                error = "in needs a list in parentheses";
                return std::nullopt;
            }
            // The same splitter works on the inside of the parentheses, so a comma within a quoted
            // element does not divide it.
            for (std::string_view item : splitTop(value.substr(1, value.size() - 2))) {
                std::string v;
                if (!inValue(item, v)) {
                    error = "empty or malformed value in the in-list";
                    return std::nullopt;
                }
                c.values.push_back(std::move(v));
            }
            if (c.values.size() > kMaxInValues) {
                error = "in accepts at most 100 values";
                return std::nullopt;
            }
        } else if (c.op == "eq" || c.op == "neq" || c.op == "lt" || c.op == "lte" || c.op == "gt" ||
                   c.op == "gte") {
            // The value is taken as it stands, without unquoting, and may be empty: title=eq.
            // compares with the empty string.
            c.values.emplace_back(value);
        } else {
            error = "unsupported operator \"" + c.op + "\"";
            return std::nullopt;
        }
        f.push_back(std::move(c));
    }
    return f;
}

// Appends to `params` and numbers each placeholder by the vector's size after the push, so
// parameters the caller put there first keep their places: with one present, id=eq.5 becomes
// r."id" = $2. The surrounding query must name the row r.
std::string filterSql(const Filter &filter, std::vector<std::string> &params)
{
    if (filter.empty())
        return "true";
    std::string sql;
    for (const Condition &c : filter) {
        if (!sql.empty())
            sql += " AND ";
        std::string column = "r.\"" + c.column + "\"";
        if (c.op == "in") {
            params.push_back(arrayLiteral(c.values));
            sql += column + " = ANY($" + std::to_string(params.size()) + ")";
            continue;
        }
        // The operator text comes from this fixed set; the last branch stands for gte, the one
        // operator left after parseFilter()'s check.
        const char *op = c.op == "eq"    ? "="
                         : c.op == "neq" ? "<>"
                         : c.op == "lt"  ? "<"
                         : c.op == "lte" ? "<="
                         : c.op == "gt"  ? ">"
                                         : ">=";
        params.push_back(c.values.front());
        sql += column + " " + op + " $" + std::to_string(params.size());
    }
    return sql;
}

namespace {

using Kind = RowMatcher::Kind;
using Value = RowMatcher::Value;

// Text under a nondeterministic collation falls to Other, because there two strings with different
// bytes can be equal and a bytewise comparison would give wrong answers.
Kind kindOf(const ColumnType &c)
{
    const std::string &t = c.type;
    if (t == "uuid")
        return Kind::Uuid;
    if ((t == "text" || t == "varchar") && c.deterministic)
        return Kind::Text;
    if (t == "int2" || t == "int4" || t == "int8")
        return Kind::Integer;
    if (t == "numeric")
        return Kind::Numeric;
    if (t == "bool")
        return Kind::Boolean;
    if (t == "timestamptz")
        return Kind::Timestamptz;
    if (t == "timestamp")
        return Kind::Timestamp;
    if (t == "date")
        return Kind::Date;
    return Kind::Other;
}

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

// uuid as 36 characters with hyphens or 32 digits, any case.
Value uuidValue(std::string_view s)
{
    Value v;
    std::string hex;
    if (s.size() == 36) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
            // Hyphens must stand at exactly these four positions and nowhere else.
            if (hyphen != (s[i] == '-'))
                return v;
            if (!hyphen)
                hex.push_back(s[i]);
        }
    } else if (s.size() == 32)
        hex = std::string(s);
    else
        return v;
    for (char &c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return v;
        // Lower case gives each uuid one spelling, and bytewise order of the digits then agrees
        // with the order of the uuid's bytes.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    v.known = true;
    v.text = std::move(hex);
    return v;
}

// A decimal [+-]digits[.digits][e[+-]digits] as digits without leading or
// trailing zeros and the exponent of 0.digits; `integer` refuses fraction and
// exponent.
Value decimalValue(std::string_view s, bool integer)
{
    // "-012.50" collects the digits 01250 with the point after 3; dropping one leading zero leaves
    // exponent 2 and dropping the trailing zero leaves 125, so the value is -0.125 times 10^2.
    // "1.25e3" and "1250" both end as 125 with exponent 4 and compare equal.
    Value v;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        v.negative = s[i++] == '-';
    std::string digits;
    std::int64_t pointAt = -1;
    std::size_t count = 0;
    for (; i < s.size(); ++i) {
        if (digit(s[i])) {
            digits.push_back(s[i]);
            ++count;
        } else if (s[i] == '.' && pointAt < 0 && !integer)
            pointAt = static_cast<std::int64_t>(digits.size());
        else
            break;
    }
    if (count == 0)
        return v;
    std::int64_t exp = pointAt < 0 ? static_cast<std::int64_t>(digits.size()) : pointAt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E') && !integer) {
        ++i;
        bool neg = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            neg = s[i++] == '-';
        std::int64_t e = 0;
        std::size_t start = i;
        // At most six exponent digits are read, which keeps `e` small; a seventh is left over and
        // makes the value unknown below.
        for (; i < s.size() && digit(s[i]) && i - start < 6; ++i)
            e = e * 10 + (s[i] - '0');
        if (i == start)
            return v;
        exp += neg ? -e : e;
    }
    // Leftover characters refuse the value, among them a fraction or exponent when `integer` is
    // set.
    if (i != s.size())
        return v;
    std::size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0')
        ++lead;
    digits.erase(0, lead);
    exp -= static_cast<std::int64_t>(lead);
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    v.known = true;
    v.text = std::move(digits);
    // Zero has no digits left, so its exponent and sign are cleared; otherwise 0, -0 and 0.00
    // would get different keys.
    v.n = v.text.empty() ? 0 : exp;
    v.negative = v.negative && !v.text.empty();
    return v;
}

// Without leading zeros the larger exponent means the larger magnitude: 12.5 (125, exponent 2) is
// above 9 (9, exponent 1). At equal exponents the digits compare as text, so 125 comes before 13,
// as 12.5 does before 13. Between two negatives the result is turned round.
int compareDecimal(const Value &a, const Value &b)
{
    if (a.negative != b.negative)
        return a.negative ? -1 : 1;
    int sign = a.negative ? -1 : 1;
    bool za = a.text.empty(), zb = b.text.empty();
    if (za || zb)
        return za && zb ? 0 : (za ? -sign : sign);
    if (a.n != b.n)
        return a.n < b.n ? -sign : sign;
    int c = a.text.compare(b.text);
    return c == 0 ? 0 : (c < 0 ? -sign : sign);
}

// Days since 1970-01-01 in the Gregorian calendar. The year is counted from March, so the leap day
// falls at its end. For 1970-01-01 the year becomes 1969, era 4, day 135080 of the era, and 584388
// + 135080 - 719468 is 0.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Reads exactly `width` digits and moves `i` past them; on failure `i` stays where it was.
bool number(std::string_view s, std::size_t &i, std::size_t width, int &out)
{
    if (i + width > s.size())
        return false;
    out = 0;
    for (std::size_t k = 0; k < width; ++k) {
        if (!digit(s[i + k]))
            return false;
        out = out * 10 + (s[i + k] - '0');
    }
    i += width;
    return true;
}

// YYYY-MM-DD[( |T)HH:MM[:SS[.ffffff]]][Z|+HH[:MM[:SS]]]; a value without a
// zone is in UTC (the feed's session zone). Dates take only the date; a time
// without zone only a value without one.
Value timeValue(std::string_view s, Kind kind)
{
    // Dates become days, the other kinds microseconds since 1970. "1970-01-02T05:30:00.5+05:30" is
    // one day plus 19800.5 s minus an offset of 19800 s, so 86400500000. Forms outside the
    // pattern, such as infinity or a five-digit year, stay unknown.
    Value v;
    std::size_t i = 0;
    int y, mo, d;
    if (!number(s, i, 4, y) || i >= s.size() || s[i++] != '-' || !number(s, i, 2, mo) || i >= s.size() ||
        s[i++] != '-' || !number(s, i, 2, d))
        return v;
    static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The day is checked against its month, with 29 February allowed in leap years, since
    // daysFromCivil() does not check its input.
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > mdays[mo - 1] + (mo == 2 && leap))
        return v;
    std::int64_t days = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    if (kind == Kind::Date) {
        if (i != s.size())
            return v;
        v.known = true;
        v.n = days;
        return v;
    }
    std::int64_t micros = 0;
    // The time is optional; a date alone stands for midnight.
    if (i < s.size() && (s[i] == 'T' || s[i] == ' ')) {
        ++i;
        int h, mi, sec = 0;
        if (!number(s, i, 2, h) || i >= s.size() || s[i++] != ':' || !number(s, i, 2, mi) || h > 23 ||
            mi > 59)
            return v;
        if (i < s.size() && s[i] == ':') {
            ++i;
            if (!number(s, i, 2, sec) || sec > 59)
                return v;
            if (i < s.size() && s[i] == '.') {
                ++i;
                std::int64_t frac = 0;
                std::size_t n = 0;
                for (; i < s.size() && digit(s[i]); ++i, ++n)
                    frac = frac * 10 + (s[i] - '0');
                if (n == 0 || n > 6)
                    return v;
                // Pads the fraction to microseconds: .5 is read as 5 and becomes 500000. More than
                // six digits would need rounding and are refused above.
                for (; n < 6; ++n)
                    frac *= 10;
                micros += frac;
            }
        }
        micros += (static_cast<std::int64_t>(h) * 3600 + mi * 60 + sec) * 1'000'000;
    }
    std::int64_t offset = 0;
    if (i < s.size()) {
        if (kind != Kind::Timestamptz)
            return v;
        if (s[i] == 'Z' && i + 1 == s.size())
            ++i;
        else if (s[i] == '+' || s[i] == '-') {
            int sign = s[i++] == '-' ? -1 : 1;
            int oh, om = 0, os = 0;
            if (!number(s, i, 2, oh) || oh > 15)
                return v;
            if (i < s.size() && s[i] == ':') {
                ++i;
                if (!number(s, i, 2, om) || om > 59)
                    return v;
                if (i < s.size() && s[i] == ':') {
                    ++i;
                    if (!number(s, i, 2, os) || os > 59)
                        return v;
                }
            }
            offset = sign * (static_cast<std::int64_t>(oh) * 3600 + om * 60 + os) * 1'000'000;
        }
        // Catches text after a complete value as well as a character that starts no zone.
        if (i != s.size())
            return v;
    }
    v.known = true;
    v.n = days * 86'400'000'000 + micros - offset;
    return v;
}

// Takes whole words in any case. PostgreSQL also reads shortened forms such as "tr"; those stay
// unknown here.
Value boolValue(std::string_view s)
{
    Value v;
    std::string l(s);
    for (char &c : l)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const char *const yes[] = {"t", "true", "y", "yes", "on", "1"};
    static const char *const no[] = {"f", "false", "n", "no", "off", "0"};
    for (const char *w : yes)
        if (l == w) {
            v.known = true;
            v.n = 1;
        }
    for (const char *w : no)
        if (l == w)
            v.known = true;
    return v;
}

// A filter value as the column's type reads it.
Value operand(std::string_view s, Kind kind)
{
    switch (kind) {
    case Kind::Uuid:
        return uuidValue(s);
    case Kind::Text: {
        Value v;
        // PostgreSQL text cannot hold a zero byte, so such an operand has no counterpart in a
        // column.
        v.known = s.find('\0') == std::string_view::npos;
        v.text = std::string(s);
        return v;
    }
    case Kind::Integer:
        return decimalValue(s, true);
    case Kind::Numeric:
        return decimalValue(s, false);
    case Kind::Boolean:
        return boolValue(s);
    case Kind::Timestamptz:
    case Kind::Timestamp:
    case Kind::Date:
        return timeValue(s, kind);
    case Kind::Other:
        break;
    }
    return Value{};
}

// The row's value of a column; known false when it cannot be read exactly.
Value rowValue(const boost::json::value &j, Kind kind, std::string_view rowText, const std::string &column)
{
    Value v;
    switch (kind) {
    case Kind::Uuid:
    case Kind::Text:
    case Kind::Timestamptz:
    case Kind::Timestamp:
    case Kind::Date:
        if (!j.is_string())
            return v;
        if (kind == Kind::Text) {
            v.known = true;
            v.text = std::string(j.get_string());
            return v;
        }
        return kind == Kind::Uuid ? uuidValue(j.get_string()) : timeValue(j.get_string(), kind);
    case Kind::Integer:
    case Kind::Numeric:
        if (j.is_int64())
            return decimalValue(std::to_string(j.get_int64()), false);
        if (j.is_uint64())
            return decimalValue(std::to_string(j.get_uint64()), false);
        // A double may have lost digits of a numeric, so the number is read again from the row's
        // own text, where 0.10 or thirty digits are still exact.
        if (j.is_double()) {
            auto raw = rawMember(rowText, column);
            return raw ? decimalValue(*raw, false) : v;
        }
        return v;
    case Kind::Boolean:
        if (!j.is_bool())
            return v;
        v.known = true;
        v.n = j.get_bool() ? 1 : 0;
        return v;
    case Kind::Other:
        break;
    }
    return v;
}

// <0, 0, >0 like strcmp; both known and of `kind`.
int compare(const Value &a, const Value &b, Kind kind)
{
    switch (kind) {
    case Kind::Uuid:
    case Kind::Text: {
        // Compares bytes. For text that is the column's order just when `ordered` is set; match()
        // keeps other text columns to equality tests.
        int c = a.text.compare(b.text);
        return c < 0 ? -1 : c > 0;
    }
    case Kind::Integer:
    case Kind::Numeric:
        return compareDecimal(a, b);
    default:
        return a.n < b.n ? -1 : a.n > b.n;
    }
}

bool holds(int c, const std::string &op)
{
    if (op == "eq")
        return c == 0;
    if (op == "neq")
        return c != 0;
    if (op == "lt")
        return c < 0;
    if (op == "lte")
        return c <= 0;
    if (op == "gt")
        return c > 0;
    return c >= 0;
}

// `i` is at the opening quote; the result is the position after the closing one, or npos when the
// string does not end.
std::size_t skipString(std::string_view s, std::size_t i)
{
    for (++i; i < s.size(); ++i) {
        if (s[i] == '\\')
            ++i;
        else if (s[i] == '"')
            return i + 1;
    }
    return std::string_view::npos;
}

std::size_t skipSpace(std::string_view s, std::size_t i)
{
    while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\t' || s[i] == '\r'))
        ++i;
    return i;
}

// End of the JSON value starting at `i`.
std::size_t skipValue(std::string_view s, std::size_t i)
{
    if (i >= s.size())
        return std::string_view::npos;
    if (s[i] == '"')
        return skipString(s, i);
    if (s[i] == '{' || s[i] == '[') {
        // Braces and brackets share one counter, which suffices to find the end but does not check
        // that they pair up. Strings are skipped whole, so a brace inside one does not count.
        int depth = 0;
        while (i < s.size()) {
            char c = s[i];
            if (c == '"') {
                i = skipString(s, i);
                if (i == std::string_view::npos)
                    return i;
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return i + 1;
            ++i;
        }
        return std::string_view::npos;
    }
    while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ']' && s[i] != ' ' && s[i] != '\n')
        ++i;
    return i;
}

// The same text for equal values of one kind.
std::string keyOf(const Value &v)
{
    // Relies on the normalised form: 12.5 and 12.50 both give +2:125. The colon keeps the number
    // apart from the text.
    return (v.negative ? "-" : "+") + std::to_string(v.n) + ":" + v.text;
}

} // namespace

// Scans the top level of the object and returns a view into `s` with the value exactly as written:
// for {"a":1,"b":2.50} and key b that is 2.50. Nested objects are stepped over, so a key of the
// same name inside them is not found.
std::optional<std::string_view> rawMember(std::string_view s, std::string_view key)
{
    std::size_t i = skipSpace(s, 0);
    if (i >= s.size() || s[i] != '{')
        return std::nullopt;
    i = skipSpace(s, i + 1);
    while (i < s.size() && s[i] == '"') {
        std::size_t end = skipString(s, i);
        if (end == std::string_view::npos)
            return std::nullopt;
        // The name is compared without decoding escapes, which is enough for column names that
        // passed validColumn().
        std::string_view name = s.substr(i + 1, end - i - 2);
        i = skipSpace(s, end);
        if (i >= s.size() || s[i] != ':')
            return std::nullopt;
        i = skipSpace(s, i + 1);
        std::size_t valueEnd = skipValue(s, i);
        if (valueEnd == std::string_view::npos)
            return std::nullopt;
        if (name == key)
            return s.substr(i, valueEnd - i);
        i = skipSpace(s, valueEnd);
        if (i < s.size() && s[i] == ',')
            i = skipSpace(s, i + 1);
    }
    return std::nullopt;
}

RowMatcher::RowMatcher(const Filter &filter, const std::vector<ColumnType> &columns)
{
    for (const Condition &c : filter) {
        Term t;
        t.column = c.column;
        t.op = c.op;
        auto col = std::find_if(columns.begin(), columns.end(),
                                [&](const ColumnType &k) { return k.name == c.column; });
        t.kind = col == columns.end() ? Kind::Other : kindOf(*col);
        // `col` may be the end iterator, but then the kind is Other and the test stops before
        // using it.
        t.ordered = t.kind != Kind::Text || col->byteOrder;
        // Terms of kind Other keep no values, so the methods below must test the kind before they
        // touch values.front().
        if (t.kind != Kind::Other)
            for (const std::string &v : c.values)
                t.values.push_back(operand(v, t.kind));
        terms_.push_back(std::move(t));
    }
}

// Terms are joined as by AND in SQL. One No settles the result, so an Unknown is just remembered
// and the loop goes on, since a later term may still rule the row out.
Match RowMatcher::match(const boost::json::object &row, std::string_view rowText) const
{
    Match result = Match::Yes;
    for (const Term &t : terms_) {
        const boost::json::value *j = row.if_contains(t.column);
        if (!j) {
            result = Match::Unknown;
            continue;
        }
        if (j->is_null())
            return Match::No; // a comparison with null is never true
        // Text outside bytewise order can be tested for equality, but less and greater depend on
        // the collation and stay undecided.
        if (t.kind == Kind::Other || (!t.ordered && t.op != "eq" && t.op != "neq" && t.op != "in")) {
            result = Match::Unknown;
            continue;
        }
        Value r = rowValue(*j, t.kind, rowText, t.column);
        if (!r.known) {
            result = Match::Unknown;
            continue;
        }
        Match m = Match::No;
        if (t.op == "in") {
            for (const Value &v : t.values) {
                // An unreadable element leaves the list undecided but does not end the search: a
                // later element equal to the row's value still gives Yes.
                if (!v.known)
                    m = Match::Unknown;
                else if (compare(r, v, t.kind) == 0) {
                    m = Match::Yes;
                    break;
                }
            }
        } else if (!t.values.front().known)
            m = Match::Unknown;
        else
            m = holds(compare(r, t.values.front(), t.kind), t.op) ? Match::Yes : Match::No;
        if (m == Match::No)
            return Match::No;
        if (m == Match::Unknown)
            result = Match::Unknown;
    }
    return result;
}

// Describes the first equality term with a readable operand. It stands for that term alone; the
// filter's other terms still need match().
std::optional<RowMatcher::EqKey> RowMatcher::eqKey() const
{
    for (const Term &t : terms_)
        if (t.op == "eq" && t.kind != Kind::Other && t.values.front().known)
            return EqKey{t.column, static_cast<int>(t.kind), keyOf(t.values.front())};
    return std::nullopt;
}

// Must choose its term by the same test as eqKey(), or the two keys would come from different
// columns. `key` is written just on Yes; No means the column is null, and Unknown that it is
// absent or unreadable, or that the filter has no usable equality term.
Match RowMatcher::rowKey(const boost::json::object &row, std::string_view rowText, std::string &key) const
{
    for (const Term &t : terms_) {
        if (t.op != "eq" || t.kind == Kind::Other || !t.values.front().known)
            continue;
        const boost::json::value *j = row.if_contains(t.column);
        if (!j)
            return Match::Unknown;
        if (j->is_null())
            return Match::No;
        Value r = rowValue(*j, t.kind, rowText, t.column);
        if (!r.known)
            return Match::Unknown;
        key = keyOf(r);
        return Match::Yes;
    }
    return Match::Unknown;
}

} // namespace gw::realtime
