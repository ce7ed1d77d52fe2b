/*
 * Turns a raw query string into a Query in one pass from left to right: parseQuery splits and
 * decodes the pairs, works out the embed path and the word from the key, and hands the value to
 * the parser for that word. Filters, ordering and paging collect in q.levels under the dotted
 * path, so the parameters of one level may stand anywhere in the string. The smaller parsers share
 * a convention: a position moves past what was read, and the caller checks what comes next. Input
 * that does not fit the grammar ends in a thrown ApiError, so no half-filled Query is returned.
 * Names are not compared with the database schema at this stage.
 */
#include "core/rest_query.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace gw::rest {

namespace {

// The error is returned, not thrown, so the throw stands in the caller, where the compiler sees
// that the path ends. ApiError copies the message, so the local string may go away afterwards.
ApiError parseError(std::string message, std::string details)
{
    return ApiError(errors::ParseFailed, message, std::move(details));
}

// The result is 0 to 15, or -1 for a character that is no hex digit; percentDecode tests for the
// negative value before it combines two digits.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// An operator added here also needs a branch or a map entry in Builder::leaf, which otherwise
// refuses it as unknown. std::less<> allows a lookup by string_view without building a string.
const std::set<std::string, std::less<>> &knownOperators()
{
    static const std::set<std::string, std::less<>> ops = {
        "eq",     "neq", "gt", "gte",        "lt",  "lte",   "like",  "ilike", "match",
        "imatch", "in",  "is", "isdistinct", "fts", "plfts", "phfts", "wfts",  "cs",
        "cd",     "ov",  "sl", "sr",         "nxr", "nxl",   "adj"};
    return ops;
}

// Operators that may be compared with an array through any or all, as in `eq(any).{1,2}`. For one
// missing here, such as neq, readOpHead refuses a modifier unless the operator is a full-text one.
bool takesQuantifier(std::string_view op)
{
    return op == "eq" || op == "like" || op == "ilike" || op == "gt" || op == "gte" || op == "lt" ||
           op == "lte" || op == "match" || op == "imatch";
}

// For these operators the text in parentheses is a language, which readOpHead takes over
// unchecked; Builder::leaf binds it as a parameter.
bool isFullText(std::string_view op)
{
    return op == "fts" || op == "plfts" || op == "phfts" || op == "wfts";
}

// Lets a pattern use `*` in place of `%`, which would need escaping in a URL: `jo*` becomes `jo%`.
// There is no way to escape a star, so each one in the value becomes a wildcard.
std::string starsToPercent(std::string v)
{
    std::replace(v.begin(), v.end(), '*', '%');
    return v;
}

// Removes white space outside double quotes.
std::string stripSpaces(std::string_view in)
{
    // Quotes are kept, because the parser that runs next needs them: `a, "b c"` becomes `a,"b c"`.
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        // Inside quotes a backslash and the character after it are copied as a pair. Otherwise the
        // quote in `\"` would end the quoted state too early, and spaces in the rest of the name
        // would be lost.
        if (quoted && c == '\\' && i + 1 < in.size()) {
            out += c;
            out += in[++i];
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r'))
            continue;
        out += c;
    }
    return out;
}

// Reads a double-quoted text at pos (which points at the opening quote).
// `\"` is a quote, `\\` a backslash; any other backslash stays as it is.
std::string readQuoted(std::string_view s, std::size_t &pos, std::string_view context)
{
    std::string out;
    // After the closing quote pos stands on the character behind it. What may follow differs by
    // caller, so the callers check that themselves.
    ++pos;
    while (pos < s.size()) {
        char c = s[pos];
        if (c == '\\' && pos + 1 < s.size() && (s[pos + 1] == '"' || s[pos + 1] == '\\')) {
            out += s[pos + 1];
            pos += 2;
            continue;
        }
        if (c == '"') {
            ++pos;
            return out;
        }
        out += c;
        ++pos;
    }
    throw parseError("failed to parse " + std::string(context), "unterminated quoted value");
}

std::int64_t parseCount(std::string_view key, std::string_view v)
{
    // from_chars stops at the first character that does not fit, so `10x` is caught by comparing p
    // with the end, an overflowing number by ec, and `-5` by the sign test.
    std::int64_t n = -1;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (v.empty() || ec != std::errc() || p != v.data() + v.size() || n < 0)
        throw parseError("failed to parse " + std::string(key) + " parameter (" + std::string(v) + ")",
                         "expected a non-negative whole number");
    return n;
}

// ---- select ----

// Deepest embed or logic nesting accepted; deeper input is refused, not recursed into.
constexpr int kMaxDepth = 32;

// Recursive descent over a select list: list() calls item(), which calls list() again for an
// embed. s is the text without spaces and whole is the text as given, used for messages. Both are
// views, so the strings behind them must outlive the parser.
struct SelectParser {
    std::string_view s;
    std::string_view whole;
    std::size_t pos = 0;
    int depth = 0;

    [[noreturn]] void fail(const std::string &why) const
    {
        throw parseError("failed to parse select parameter (" + std::string(whole) + ")",
                         why + " at column " + std::to_string(pos + 1));
    }

    // False at the end of the text, so the other methods can test the next character without
    // checking the length first.
    bool at(char c) const { return pos < s.size() && s[pos] == c; }

    std::string name()
    {
        // A quoted name is taken as it stands and may hold commas, dots or parentheses. An
        // unquoted one ends at the first character that has a meaning in the grammar.
        if (at('"'))
            return readQuoted(s, pos, "select parameter (" + std::string(whole) + ")");
        std::size_t start = pos;
        while (pos < s.size()) {
            char c = s[pos];
            if (c == ',' || c == '(' || c == ')' || c == ':' || c == '!' || c == '"' || c == '*' || c == '.')
                break;
            ++pos;
        }
        if (pos == start)
            fail("expected a name");
        std::string_view n = s.substr(start, pos - start);
        // No character of an arrow ends a name, so `data->x` arrives here whole. Without this test
        // it would go on as a column of that name.
        if (n.find("->") != std::string_view::npos)
            fail("JSON paths are not supported");
        return std::string(n);
    }

    std::vector<SelectItem> list(bool nested)
    {
        std::vector<SelectItem> items;
        // The closing parenthesis is left for item() to consume. The embed still becomes a node in
        // the SQL builder, so filters can name it, but it adds nothing to the response.
        if (nested && at(')'))
            return items; // empty embed: filters only
        while (true) {
            items.push_back(item());
            // A comma demands another item: `a,` runs into name() and fails there, so no empty
            // entry is added.
            if (at(',')) {
                ++pos;
                continue;
            }
            break;
        }
        return items;
    }

    SelectItem item()
    {
        SelectItem it;
        if (at('*')) {
            ++pos;
            it.kind = SelectItem::Kind::Star;
            return it;
        }
        if (s.substr(pos, 3) == "...")
            fail("spread embeds are not supported");
        // Whether this is an alias or the name itself is known only from the next character:
        // `total:amount` gives alias total and name amount, plain `amount` gives no alias.
        std::string first = name();
        // A single colon ends an alias, a double one starts a cast. `a::text` skips this branch
        // with pos still on the colon, so the cast test below refuses it.
        if (at(':') && !(pos + 1 < s.size() && s[pos + 1] == ':')) {
            ++pos;
            it.alias = first;
            if (s.substr(pos, 3) == "...")
                fail("spread embeds are not supported");
            it.name = name();
        } else {
            it.name = first;
        }
        if (at(':'))
            fail("casts are not supported");
        if (at('.'))
            fail("unexpected character");
        // `orders!fk_a!inner` gives hint fk_a and inner true. The words inner and left are join
        // kinds in any position, so neither can serve as a hint; of the other names one is
        // allowed. A `!` commits the item to being an embed, so a parenthesis must follow.
        bool embed = false;
        while (at('!')) {
            ++pos;
            std::string h = name();
            if (h == "inner") {
                it.inner = true;
            } else if (h == "left") {
                it.inner = false;
            } else {
                if (!it.hint.empty())
                    fail("more than one hint");
                it.hint = h;
            }
            embed = true;
        }
        if (at('(')) {
            ++pos;
            it.kind = SelectItem::Kind::Embed;
            // depth counts the embeds open at this point, not all in the text, so siblings do not
            // add up. The test comes before the recursion, so the 33rd level is refused without
            // another call. This also bounds the recursion over the select tree in the SQL
            // builder.
            if (++depth > kMaxDepth)
                fail("embeds nested too deeply");
            it.children = list(true);
            --depth;
            if (!at(')'))
                fail("expected \")\"");
            ++pos;
            return it;
        }
        if (embed)
            fail("expected \"(\" after the embed hint");
        it.kind = SelectItem::Kind::Column;
        return it;
    }
};

// ---- filters ----

struct OpHead {
    // What stands before the value of a filter; finishOperation joins the two into an Operation.
    bool negate = false;
    std::string op;
    std::string modifier;
};

// Reads `[not.]op[(modifier)].` at pos.
OpHead readOpHead(std::string_view s, std::size_t &pos, std::string_view context)
{
    // For `not.fts(english).cat` the result is negate, op fts and modifier english, with pos on
    // `cat`. The value is left unread because its end depends on the caller: parseOperation takes
    // the rest of the text, LogicParser stops at a comma or a parenthesis.
    OpHead h;
    auto fail = [&](const std::string &why) -> ApiError {
        return parseError("failed to parse filter (" + std::string(context) + ")", why);
    };
    auto word = [&]() {
        std::size_t start = pos;
        while (pos < s.size() && s[pos] != '.' && s[pos] != '(')
            ++pos;
        return std::string(s.substr(start, pos - start));
    };
    std::string w = word();
    // One `not` is accepted. In `not.not.eq.1` the second one is looked up as an operator and
    // refused.
    if (w == "not" && pos < s.size() && s[pos] == '.') {
        h.negate = true;
        ++pos;
        w = word();
    }
    if (!knownOperators().count(w))
        throw fail("unexpected \"" + w + "\" expecting \"not\" or operator (eq, gt, ...)");
    h.op = w;
    if (pos < s.size() && s[pos] == '(') {
        // The first closing parenthesis ends the modifier, so a modifier cannot contain one.
        std::size_t close = s.find(')', pos);
        if (close == std::string_view::npos)
            throw fail("expected \")\"");
        h.modifier = std::string(s.substr(pos + 1, close - pos - 1));
        pos = close + 1;
        if (takesQuantifier(h.op)) {
            if (h.modifier != "any" && h.modifier != "all")
                throw fail("expected any or all");
        } else if (!isFullText(h.op)) {
            throw fail("operator " + h.op + " takes no modifier");
        }
    }
    if (pos >= s.size() || s[pos] != '.')
        throw fail("expected \".\" after the operator");
    ++pos;
    return h;
}

// Items of `(a,"b,c",d)` starting at pos (the opening parenthesis); pos ends after ')'.
std::vector<std::string> readList(std::string_view s, std::size_t &pos, std::string_view context)
{
    // `("a,b",c)` gives the two items `a,b` and `c`. Spaces are kept, and `(a,)` gives a second,
    // empty item. `()` gives an empty list, which Builder::leaf turns into a condition that is
    // false.
    std::vector<std::string> items;
    auto fail = [&](const std::string &why) -> ApiError {
        return parseError("failed to parse filter (" + std::string(context) + ")", why);
    };
    if (pos >= s.size() || s[pos] != '(')
        throw fail("expected \"(\" after in.");
    ++pos;
    if (pos < s.size() && s[pos] == ')') {
        ++pos;
        return items;
    }
    while (true) {
        std::string item;
        if (pos < s.size() && s[pos] == '"') {
            item = readQuoted(s, pos, "filter (" + std::string(context) + ")");
        } else {
            std::size_t start = pos;
            while (pos < s.size() && s[pos] != ',' && s[pos] != ')')
                ++pos;
            item = std::string(s.substr(start, pos - start));
        }
        items.push_back(std::move(item));
        if (pos >= s.size())
            throw fail("expected \")\"");
        if (s[pos] == ',') {
            ++pos;
            continue;
        }
        if (s[pos] == ')') {
            ++pos;
            return items;
        }
        // Only a quoted item gets here: an unquoted one runs until a comma, a closing parenthesis
        // or the end of the text.
        throw fail("unexpected text after a quoted value");
    }
}

void checkIs(const Operation &o, std::string_view context)
{
    // Must run after finishOperation, which has put the value in lower case, so `is.NULL` passes.
    // Builder::leaf relies on this check, since its last branch for `is` writes IS UNKNOWN for
    // whatever is left.
    static const std::set<std::string, std::less<>> v = {"null", "not_null", "true", "false", "unknown"};
    if (o.op == "is" && !v.count(o.value))
        throw parseError("failed to parse filter (" + std::string(context) + ")",
                         "expected null, not_null, true, false or unknown");
}

Operation finishOperation(OpHead h, std::string value)
{
    // For `in` the value is empty and the caller fills o.list afterwards.
    Operation o;
    o.negate = h.negate;
    o.op = std::move(h.op);
    o.modifier = std::move(h.modifier);
    if (o.op == "like" || o.op == "ilike")
        value = starsToPercent(std::move(value));
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char holds for bytes above 127 where char is signed.
    if (o.op == "is")
        std::transform(value.begin(), value.end(), value.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    o.value = std::move(value);
    return o;
}

// Parses the inside of a logic tree: items() reads a list separated by commas, and item() reads a
// leaf or a group that calls items() again. s has no outer parentheses; fail() puts them back in
// the message.
struct LogicParser {
    std::string_view s;
    std::size_t pos = 0;
    int depth = 0;

    ApiError fail(const std::string &why) const
    {
        return parseError("failed to parse logic tree ((" + std::string(s) + "))",
                          why + " at column " + std::to_string(pos + 1));
    }

    std::vector<Condition> items()
    {
        // Stops at the first character that is no comma and leaves it in place. A nested group
        // then expects `)` there, while parseLogicItems expects the end of the text.
        std::vector<Condition> out;
        while (true) {
            out.push_back(item());
            if (pos < s.size() && s[pos] == ',') {
                ++pos;
                continue;
            }
            return out;
        }
    }

    Condition item()
    {
        Condition c;
        // A leading `not.` belongs to a group only when `and(` or `or(` follows. Otherwise pos
        // goes back, so `not.eq.1` is a filter on a column called not. The negation of a leaf
        // comes after its column, as in `a.not.eq.1`.
        std::size_t save = pos;
        bool negate = false;
        if (s.substr(pos, 4) == "not.") {
            negate = true;
            pos += 4;
        }
        // The parenthesis is part of the keyword, so a column such as `order` or `android` is not
        // taken for a group.
        for (std::string_view kw : {std::string_view("and("), std::string_view("or(")}) {
            if (s.substr(pos, kw.size()) == kw) {
                pos += kw.size();
                c.kind = kw == "and(" ? Condition::Kind::And : Condition::Kind::Or;
                c.negate = negate;
                if (++depth > kMaxDepth)
                    throw fail("logic tree nested too deeply");
                c.children = items();
                --depth;
                if (pos >= s.size() || s[pos] != ')')
                    throw fail("expected \")\"");
                ++pos;
                return c;
            }
        }
        pos = save;
        // The column ends at the first dot, so a name with a dot in it cannot be written here, and
        // the test below refuses quotes.
        std::size_t dot = s.find('.', pos);
        if (dot == std::string_view::npos || dot == pos)
            throw fail("expected column.operator.value");
        c.column = std::string(s.substr(pos, dot - pos));
        if (c.column.find_first_of(",()\"") != std::string::npos)
            throw fail("bad column name");
        pos = dot + 1;
        std::size_t headStart = pos;
        OpHead h = readOpHead(s, pos, s.substr(headStart));
        std::string value;
        // `in` is handled apart from the rest because the commas and parentheses in its value
        // belong to the list and do not end the condition.
        if (h.op == "in") {
            Operation o = finishOperation(h, {});
            o.list = readList(s, pos, s.substr(headStart));
            c.operation = std::move(o);
            return c;
        }
        // Three forms of value: a quoted one may hold commas and parentheses, one in braces such
        // as `{1,2}` keeps its braces and commas as an array literal, and a plain one ends at the
        // next comma or closing parenthesis.
        if (pos < s.size() && s[pos] == '"') {
            value = readQuoted(s, pos, "logic tree");
            if (pos < s.size() && s[pos] != ',' && s[pos] != ')')
                throw fail("unexpected text after a quoted value");
        } else if (pos < s.size() && s[pos] == '{') {
            std::size_t close = s.find('}', pos);
            if (close == std::string_view::npos)
                throw fail("expected \"}\"");
            value = std::string(s.substr(pos, close - pos + 1));
            pos = close + 1;
        } else {
            std::size_t start = pos;
            while (pos < s.size() && s[pos] != ',' && s[pos] != ')')
                ++pos;
            value = std::string(s.substr(start, pos - start));
        }
        c.operation = finishOperation(h, std::move(value));
        checkIs(c.operation, s.substr(headStart));
        return c;
    }
};

// Asked for rpc calls, where a key at the top level is an argument unless it is one of these
// words. A function argument called limit, for instance, is therefore read as paging.
bool isGrammarWord(std::string_view w)
{
    return w == "select" || w == "order" || w == "limit" || w == "offset" || w == "on_conflict" ||
           w == "columns" || w == "or" || w == "and";
}

} // namespace

std::string percentDecode(std::string_view in)
{
    // Decodes once from left to right and does not look at its output again: `a%2Cb+c` becomes
    // `a,b c`, and `%2541` becomes `%41`.
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < in.size() && hexValue(in[i + 1]) >= 0 && hexValue(in[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> splitQuery(std::string_view raw)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t pos = 0;
    // Pairs are cut before they are decoded, so an escaped `&` or `=` stays inside its key or
    // value. For the last part amp is the length of the text, pos becomes one more than that, and
    // the loop ends.
    while (pos <= raw.size()) {
        std::size_t amp = raw.find('&', pos);
        if (amp == std::string_view::npos)
            amp = raw.size();
        std::string_view part = raw.substr(pos, amp - pos);
        if (!part.empty()) {
            // The first `=` separates, so `a=b=c` has the value `b=c`; a part without one gets an
            // empty value.
            std::size_t eq = part.find('=');
            if (eq == std::string_view::npos)
                out.emplace_back(percentDecode(part), std::string());
            else
                out.emplace_back(percentDecode(part.substr(0, eq)), percentDecode(part.substr(eq + 1)));
        }
        pos = amp + 1;
    }
    return out;
}

std::vector<SelectItem> parseSelect(std::string_view text)
{
    // The parser holds views into stripped, so this string must live as long as p. An empty text
    // gives an empty list, which differs from a missing select: parseQuery adds `*` only for the
    // latter.
    std::string stripped = stripSpaces(text);
    SelectParser p{stripped, text};
    if (stripped.empty()) {
        return {};
    }
    auto items = p.list(false);
    if (p.pos != stripped.size())
        p.fail("unexpected \"" + std::string(1, stripped[p.pos]) + "\"");
    return items;
}

Operation parseOperation(std::string_view text, bool allowQuoted)
{
    // Everything after the operator is the value here, commas and parentheses included: `eq.a,b`
    // compares with `a,b`.
    std::size_t pos = 0;
    OpHead h = readOpHead(text, pos, text);
    if (h.op == "in") {
        Operation o = finishOperation(h, {});
        o.list = readList(text, pos, text);
        if (pos != text.size())
            throw parseError("failed to parse filter (" + std::string(text) + ")",
                             "unexpected text after \")\"");
        return o;
    }
    std::string value(text.substr(pos));
    // Quotes are removed only when the closing quote is the last character; `"a"b` keeps its text.
    // parseQuery leaves allowQuoted off, so there the quotes are part of the value.
    if (allowQuoted && !value.empty() && value.front() == '"') {
        std::size_t q = 0;
        std::string v = readQuoted(value, q, "filter");
        if (q == value.size())
            value = std::move(v);
    }
    Operation o = finishOperation(h, std::move(value));
    checkIs(o, text);
    return o;
}

std::vector<Condition> parseLogicItems(std::string_view text)
{
    LogicParser p{text};
    auto items = p.items();
    if (p.pos != text.size())
        throw p.fail("unexpected \"" + std::string(1, text[p.pos]) + "\"");
    return items;
}

std::vector<OrderTerm> parseOrder(std::string_view raw)
{
    std::string text = stripSpaces(raw);
    std::vector<OrderTerm> out;
    auto fail = [&]() {
        return parseError("failed to parse order (" + std::string(raw) + ")", "unexpected order term");
    };
    std::size_t pos = 0;
    // With `<=` an empty text, or the empty end after a trailing comma, still makes a term, and
    // that term is refused.
    while (pos <= text.size()) {
        std::size_t comma = text.find(',', pos);
        if (comma == std::string::npos)
            comma = text.size();
        std::string_view term = std::string_view(text).substr(pos, comma - pos);
        if (term.empty())
            throw fail();
        std::vector<std::string_view> parts;
        std::size_t p = 0;
        while (p <= term.size()) {
            std::size_t d = term.find('.', p);
            if (d == std::string_view::npos)
                d = term.size();
            parts.push_back(term.substr(p, d - p));
            p = d + 1;
        }
        if (parts.empty() || parts.size() > 3 || parts[0].empty() ||
            parts[0].find_first_of("()\"") != std::string_view::npos)
            throw fail();
        OrderTerm t;
        t.column = std::string(parts[0]);
        // The direction comes before the place of nulls, and both are optional. `a.desc.nullslast`
        // uses up its three parts; in `a.nullslast.desc` the last part is left over and the term
        // is refused.
        std::size_t i = 1;
        if (i < parts.size() && (parts[i] == "asc" || parts[i] == "desc")) {
            t.desc = parts[i] == "desc";
            ++i;
        }
        if (i < parts.size() && (parts[i] == "nullsfirst" || parts[i] == "nullslast")) {
            t.nulls = parts[i] == "nullsfirst" ? OrderTerm::Nulls::First : OrderTerm::Nulls::Last;
            ++i;
        }
        if (i != parts.size())
            throw fail();
        out.push_back(std::move(t));
        pos = comma + 1;
    }
    return out;
}

std::vector<std::string> parseColumnList(std::string_view raw)
{
    std::string text = stripSpaces(raw);
    std::vector<std::string> out;
    std::size_t pos = 0;
    // An empty text gives an empty list here. The loop ends at the end of the text, so a trailing
    // comma needs its own test further down.
    while (pos < text.size()) {
        std::string name;
        if (text[pos] == '"') {
            name = readQuoted(text, pos, "columns");
        } else {
            std::size_t start = pos;
            while (pos < text.size() && text[pos] != ',')
                ++pos;
            name = text.substr(start, pos - start);
        }
        if (name.empty())
            throw parseError("failed to parse columns parameter (" + std::string(raw) + ")",
                             "empty column name");
        out.push_back(std::move(name));
        if (pos < text.size()) {
            if (text[pos] != ',')
                throw parseError("failed to parse columns parameter (" + std::string(raw) + ")",
                                 "unexpected text after a quoted name");
            ++pos;
            if (pos == text.size())
                throw parseError("failed to parse columns parameter (" + std::string(raw) + ")",
                                 "empty column name");
        }
    }
    return out;
}

Query parseQuery(std::string_view raw, bool rpc)
{
    Query q;
    for (auto &[key, value] : splitQuery(raw)) {
        // key = [embed path "."] word, where word may be "not.or" / "not.and"
        std::vector<std::string> segs;
        // The last segment is the word and the ones before it are the embed path: `a.b.limit`
        // gives path `a.b` and word limit. Without a dot the path is empty, which stands for the
        // top level.
        std::size_t p = 0;
        while (p <= key.size()) {
            std::size_t d = key.find('.', p);
            if (d == std::string::npos)
                d = key.size();
            segs.push_back(key.substr(p, d - p));
            p = d + 1;
        }
        bool negLogic = false;
        std::string word = segs.back();
        segs.pop_back();
        if ((word == "or" || word == "and") && !segs.empty() && segs.back() == "not") {
            negLogic = true;
            segs.pop_back();
        }
        std::string path;
        for (auto &s : segs) {
            if (s.empty())
                throw parseError("failed to parse parameter (" + key + ")", "empty name");
            path += (path.empty() ? "" : ".") + s;
        }
        if (rpc && path.empty() && !isGrammarWord(word)) {
            q.plain.emplace_back(key, value);
            continue;
        }
        if (word.empty())
            throw parseError("failed to parse parameter (" + key + ")", "empty name");
        // Creates the level if it is new. Builder::root later demands that each path other than
        // the empty one is an embed of the select list.
        LevelParams &level = q.levels[path];
        // select, on_conflict and columns are grammar at the top level only; below an embed path
        // they are read as column names. When repeated, the last one replaces those before it.
        if (path.empty() && word == "select") {
            q.hasSelect = true;
            q.select = parseSelect(value);
        } else if (path.empty() && word == "on_conflict") {
            q.onConflict = parseColumnList(value);
        } else if (path.empty() && word == "columns") {
            q.columns = parseColumnList(value);
        } else if (word == "order") {
            // Terms of repeated order parameters are added in sequence, while for limit and offset
            // the last value counts.
            auto terms = parseOrder(value);
            level.order.insert(level.order.end(), terms.begin(), terms.end());
        } else if (word == "limit") {
            level.limit = parseCount("limit", value);
        } else if (word == "offset") {
            level.offset = parseCount("offset", value);
        } else if (word == "or" || word == "and") {
            if (value.size() < 2 || value.front() != '(' || value.back() != ')')
                throw parseError("failed to parse logic tree (" + value + ")", "expected \"(\"");
            Condition c;
            c.kind = word == "or" ? Condition::Kind::Or : Condition::Kind::And;
            c.negate = negLogic;
            c.children = parseLogicItems(std::string_view(value).substr(1, value.size() - 2));
            level.filters.push_back(std::move(c));
        } else {
            if (negLogic)
                throw parseError("failed to parse parameter (" + key + ")", "unexpected not");
            Condition c;
            // Filters of one level stand next to each other in the list, and the SQL builder joins
            // them with AND.
            c.column = word;
            c.operation = parseOperation(value);
            level.filters.push_back(std::move(c));
        }
    }
    if (!q.hasSelect) {
        SelectItem star;
        star.kind = SelectItem::Kind::Star;
        q.select.push_back(star);
    }
    return q;
}

} // namespace gw::rest
