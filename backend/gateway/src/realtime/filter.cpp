#include "realtime/filter.h"

namespace gw::realtime {

namespace {

constexpr std::size_t kMaxInValues = 100;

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
    std::vector<std::string_view> parts;
    int depth = 0;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (quoted) {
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
    s = trim(s);
    out.clear();
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
        for (std::size_t i = 1; i + 1 < s.size(); ++i) {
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

std::optional<Filter> parseFilter(std::string_view text, std::string &error)
{
    Filter f;
    if (trim(text).empty())
        return f;
    for (std::string_view part : splitTop(text)) {
        part = trim(part);
        auto eq = part.find('=');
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
            c.values.emplace_back(value);
        } else {
            error = "unsupported operator \"" + c.op + "\"";
            return std::nullopt;
        }
        f.push_back(std::move(c));
    }
    return f;
}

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

} // namespace gw::realtime
