// The query-string grammar, without a database.

#include "core/rest_query.h"

#include <gtest/gtest.h>

#include <string>

using namespace gw::rest;

namespace {

// Compact text form of the parsed trees, so a case reads as one line.
std::string show(const std::vector<SelectItem> &items);

// The hint is printed before "!inner" whatever order the input used, so both orders of the two
// share one expected text. Children go through the vector overload, which is why that one is
// declared ahead of this function. Names appear without their quotes.
std::string show(const SelectItem &it)
{
    switch (it.kind) {
    case SelectItem::Kind::Star:
        return "*";
    case SelectItem::Kind::Column:
        return (it.alias.empty() ? "" : it.alias + ":") + it.name;
    case SelectItem::Kind::Embed:
        return (it.alias.empty() ? "" : it.alias + ":") + it.name + (it.hint.empty() ? "" : "!" + it.hint) +
               (it.inner ? "!inner" : "") + "(" + show(it.children) + ")";
    }
    // Reached only if kind holds none of the three values above; the "?" then shows up in the
    // failed comparison.
    return "?";
}

// An empty list gives an empty string, so an embed without columns prints as "actors()".
std::string show(const std::vector<SelectItem> &items)
{
    std::string s;
    for (std::size_t i = 0; i < items.size(); ++i)
        s += (i ? "," : "") + show(items[i]);
    return s;
}

// Angle brackets around the value make an empty one visible: "eq." prints as "eq <>".
std::string show(const Operation &o)
{
    std::string s = (o.negate ? "not " : "") + o.op + (o.modifier.empty() ? "" : "(" + o.modifier + ")");
    // For "in" the values are read from list, not value. They are joined with '|' because an
    // element may itself hold a comma: [a,b|c] is two elements, a,b and c.
    if (o.op == "in") {
        s += " [";
        for (std::size_t i = 0; i < o.list.size(); ++i)
            s += (i ? "|" : "") + o.list[i];
        return s + "]";
    }
    return s + " <" + o.value + ">";
}

// Negation sits in two places. A leaf shows the flag of its operation, so "a.not.eq.1" prints as
// "a not eq <1>"; a group shows its own flag, so "not.and(...)" prints as "not and(...)".
std::string show(const Condition &c)
{
    if (c.kind == Condition::Kind::Leaf)
        return c.column + " " + show(c.operation);
    // The first operand must be a std::string, since both conditional expressions yield plain
    // character pointers, which cannot be added.
    std::string s = std::string(c.negate ? "not " : "") + (c.kind == Condition::Kind::And ? "and(" : "or(");
    for (std::size_t i = 0; i < c.children.size(); ++i)
        s += (i ? ", " : "") + show(c.children[i]);
    return s + ")";
}

// Conditions of the outer list are joined with "; " and those inside a group with ", ", so a flat
// list cannot be mistaken for a group.
std::string show(const std::vector<Condition> &cs)
{
    std::string s;
    for (std::size_t i = 0; i < cs.size(); ++i)
        s += (i ? "; " : "") + show(cs[i]);
    return s;
}

struct Case {
    const char *input;
    const char *expected; // text form, or nullptr for a 400 PGRST100 refusal
};

// Runs each case through parse, which must return the text form. The checks do not stop the test,
// so one bad case does not hide those after it. An exception other than ApiError is not caught in
// the refusal branch and ends the whole test as a failure.
template <class F> void runCases(const char *what, const std::vector<Case> &cases, F parse)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(what) + ": " + c.input);
        if (c.expected) {
            std::string got;
            EXPECT_NO_THROW(got = parse(c.input));
            EXPECT_EQ(got, c.expected);
        } else {
            try {
                // The failure is recorded only if parse returns, and prints what was accepted.
                std::string got = parse(c.input);
                ADD_FAILURE() << "accepted as " << got;
            } catch (const ApiError &e) {
                EXPECT_EQ(e.status, 400);
                EXPECT_EQ(e.code, "PGRST100");
            }
        }
    }
}

// Besides plain lists, this fixes the limits of the grammar: a hint needs a parenthesised list
// after it, at most one hint is taken, and spreads, casts and JSON arrows are refused. "!left" is
// accepted and leaves no mark in the tree, as it sets neither a hint nor inner.
TEST(RestQuery, SelectLists)
{
    runCases("select",
             {
                 {"*", "*"},
                 {"id,title", "id,title"},
                 {"fullName:full_name", "fullName:full_name"},
                 {"*,book_titles(id,title,categories(id,code,name,current_sequence))",
                  "*,book_titles(id,title,categories(id,code,name,current_sequence))"},
                 {"recorder:profiles!charges_recorded_by_admin_id_fkey(id,full_name)",
                  "recorder:profiles!charges_recorded_by_admin_id_fkey(id,full_name)"},
                 // hint and !inner in either order
                 {"borrower:profiles!loans_user_id_fkey!inner(full_name)",
                  "borrower:profiles!loans_user_id_fkey!inner(full_name)"},
                 {"borrower:profiles!inner!loans_user_id_fkey(full_name)",
                  "borrower:profiles!loans_user_id_fkey!inner(full_name)"},
                 {"profiles!left(id)", "profiles(id)"},
                 {"profiles:created_by_admin_id(full_name)", "profiles:created_by_admin_id(full_name)"},
                 // white space outside quotes is ignored
                 {" id , book_titles ( title , author ) ", "id,book_titles(title,author)"},
                 {"\"odd name\",x", "odd name,x"},
                 {"id,actors()", "id,actors()"},
                 {"a(b(c(d)))", "a(b(c(d)))"},
                 {"a(b", nullptr},
                 {"a!hint", nullptr},
                 {"a,,b", nullptr},
                 {"a)", nullptr},
                 {"a!x!y(b)", nullptr},
                 {"...directors(name)", nullptr},
                 {"salary::text", nullptr},
                 {"data->>x", nullptr},
             },
             [](const char *in) { return show(parseSelect(in)); });
}

// For the like family '*' turns into '%', while backslash escapes pass through untouched. Quotes
// have meaning only inside an in-list: in.("a,b","c)\"d",e) gives the three elements a,b then c)"d
// then e. A modifier must suit its operator: "any" goes with like but not with neq.
TEST(RestQuery, TopLevelFilters)
{
    runCases("filter",
             {
                 {"eq.ACTIVE", "eq <ACTIVE>"},
                 {"not.ilike.%lost%", "not ilike <%lost%>"},
                 // a top-level value is literal: quotes, commas and parentheses stay
                 {"eq.\"a,b\"", "eq <\"a,b\">"},
                 {"eq.a.b:c(d)", "eq <a.b:c(d)>"},
                 {"ilike.*x*", "ilike <%x%>"},
                 {"ilike.%50\\%\\_%", "ilike <%50\\%\\_%>"},
                 {"gte.2025-03-04T18:30:00.000Z", "gte <2025-03-04T18:30:00.000Z>"},
                 {"in.(RETURNED,LOST)", "in [RETURNED|LOST]"},
                 {"in.(\"a,b\",\"c)\\\"d\",e)", "in [a,b|c)\"d|e]"},
                 {"in.()", "in []"},
                 {"is.NULL", "is <null>"},
                 {"like(any).{O*,P*}", "like(any) <{O%,P%}>"},
                 {"fts(french).amusant", "fts(french) <amusant>"},
                 {"eq.", "eq <>"},
                 {"equals.x", nullptr},
                 {"eq", nullptr},
                 {"is.maybe", nullptr},
                 {"in.(a,b", nullptr},
                 {"in.(\"a\"b)", nullptr},
                 {"in.a,b", nullptr},
                 {"eq(some).x", nullptr},
                 {"neq(any).x", nullptr},
             },
             [](const char *in) { return show(parseOperation(in)); });
}

TEST(RestQuery, LogicTrees)
{
    runCases(
        "or",
        {
            // hostile search text inside quotes is one value
            {"title.ilike.\"%a,b (c)%\",author.ilike.\"%a,b (c)%\"",
             "title ilike <%a,b (c)%>; author ilike <%a,b (c)%>"},
            {"full_name.ilike.\"%O\\\"Brien\\\\x%\"", "full_name ilike <%O\"Brien\\x%>"},
            // other backslashes stay for the pattern's own escapes
            {"title.ilike.\"%50\\%\\_%\"", "title ilike <%50\\%\\_%>"},
            {"title.ilike.\"*a.b:c*\"", "title ilike <%a.b:c%>"},
            // an unquoted instant is not split at its dots or colons
            {"issue_date.gte.2025-03-01T18:30:00.000Z,return_date.gte.2025-03-01T18:30:00.000Z",
             "issue_date gte <2025-03-01T18:30:00.000Z>; return_date gte <2025-03-01T18:30:00.000Z>"},
            {"accession_number.ilike.\"%q%\",title_id.in.(\"id1\",\"id2\")",
             "accession_number ilike <%q%>; title_id in [id1|id2]"},
            {"age.eq.14,not.and(age.gte.11,age.lte.17)", "age eq <14>; not and(age gte <11>, age lte <17>)"},
            {"a.not.eq.1,or(b.is.null,c.cs.{1,2})", "a not eq <1>; or(b is <null>, c cs <{1,2}>)"},
            {"a.eq.", "a eq <>"},
            {"title.ilike.\"%unterminated", nullptr},
            {"title.ilike.\"x\"y", nullptr},
            {"title", nullptr},
            {"title.bogus.x", nullptr},
            {"and(a.eq.1", nullptr},
            {"a.eq.1,", nullptr},
            {"a.in.(1,2", nullptr},
        },
        [](const char *in) { return show(parseLogicItems(in)); });
}

// Nesting is bounded, so hostile input cannot exhaust the stack.
TEST(RestQuery, DeepNestingIsRefused)
{
    // Repeats the opening text and closes it as often: nest("a(", "b", 2) gives "a(a(b))".
    auto nest = [](const char *open, const char *leaf, int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i)
            s += open;
        s += leaf;
        for (int i = 0; i < depth; ++i)
            s += ")";
        return s;
    };
    EXPECT_NO_THROW(parseSelect(nest("a(", "b", 32)));
    EXPECT_NO_THROW(parseLogicItems(nest("or(", "a.eq.1", 32)));
    // 33 is the first depth past the limit, since 32 is accepted above. 100000 shows that the
    // refusal comes before recursion gets that deep.
    for (int depth : {33, 100000}) {
        EXPECT_THROW(parseSelect(nest("a(", "b", depth)), ApiError);
        EXPECT_THROW(parseLogicItems(nest("or(", "a.eq.1", depth)), ApiError);
        // A negated group counts towards the depth like a plain one.
        EXPECT_THROW(parseLogicItems(nest("not.and(", "a.eq.1", depth)), ApiError);
    }
}

TEST(RestQuery, Order)
{
    // Direction is always printed, so a term without one shows the default, "asc". The place of
    // nulls is printed only when the term gives it.
    auto text = [](const char *in) {
        std::string s;
        for (auto &t : parseOrder(in)) {
            s += (s.empty() ? "" : ",") + t.column + (t.desc ? " desc" : " asc");
            if (t.nulls == OrderTerm::Nulls::First)
                s += " nf";
            if (t.nulls == OrderTerm::Nulls::Last)
                s += " nl";
        }
        return s;
    };
    // The nulls part must follow the direction, so "id.nullslast.desc" is refused while
    // "id.asc.nullslast" is fine. Ordering by a column of an embed is refused too.
    runCases("order",
             {
                 {"title", "title asc"},
                 {"accession_number.desc.nullslast", "accession_number desc nl"},
                 {"title.asc.nullslast,id.asc.nullslast", "title asc nl,id asc nl"},
                 {"age.nullsfirst", "age asc nf"},
                 {"day_of_week.asc,opening_time.asc", "day_of_week asc,opening_time asc"},
                 {"id.asc.nullslasttt", nullptr},
                 {"id.nullslast.desc", nullptr},
                 {"id,", nullptr},
                 {"directors(last_name).desc", nullptr},
             },
             text);
}

TEST(RestQuery, WholeQueryString)
{
    struct QCase {
        const char *raw;
        const char *top;   // filters of the top level
        const char *embed; // filters of level "book_titles"
    };
    // Decoding '+' must not touch a plus that came from an escape: "A+B%2BC" becomes "A B+C". A
    // key with an embed's name before a dot, logic keys included, goes to that embed's level and
    // leaves the top level empty.
    const QCase cases[] = {
        // percent-decoding happens once; '+' is a space; %2B stays a plus
        {"title=ilike.%25a%2Cb%25&author=eq.A+B%2BC", "title ilike <%a,b%>; author eq <A B+C>", ""},
        // repeated keys are kept (ANDed)
        {"reason=not.ilike.%25lost%25&reason=not.ilike.%25damage%25",
         "reason not ilike <%lost%>; reason not ilike <%damage%>", ""},
        {"select=id,book_titles!inner(id)&book_titles.category_id=eq.c1", "", "category_id eq <c1>"},
        {"or=(a.eq.1,b.eq.2)&not.and=(c.gte.0,c.lte.9)",
         "or(a eq <1>, b eq <2>); not and(c gte <0>, c lte <9>)", ""},
        {"book_titles.or=(title.ilike.%22%25x%25%22)", "", "or(title ilike <%x%>)"},
        // a bad %-escape is kept as it is
        {"title=eq.100%", "title eq <100%>", ""},
    };
    for (const QCase &c : cases) {
        SCOPED_TRACE(c.raw);
        // Not const, because the levels are read with []. A level that got no filters must print
        // as empty text.
        Query q = parseQuery(c.raw);
        EXPECT_EQ(show(q.levels[""].filters), c.top);
        EXPECT_EQ(show(q.levels["book_titles"].filters), c.embed);
    }

    Query q = parseQuery("limit=20&offset=40&order=title.desc&on_conflict=user_id&columns=%22a%22,%22b%22");
    EXPECT_EQ(q.levels[""].limit, 20);
    EXPECT_EQ(q.levels[""].offset, 40);
    EXPECT_EQ(q.onConflict, std::vector<std::string>{"user_id"});
    // Fatal on failure, because the next line dereferences the optional.
    ASSERT_TRUE(q.columns);
    EXPECT_EQ(*q.columns, (std::vector<std::string>{"a", "b"}));
    // A query without select still has a usable tree, "*"; hasSelect is what tells the two apart.
    EXPECT_FALSE(q.hasSelect);
    EXPECT_EQ(show(q.select), "*");

    // With the second argument true, "p_id=abc" is kept as a plain pair instead of being read as a
    // filter, where "abc" would be refused for having no operator. "limit" keeps its meaning,
    // hence one pair and not two.
    Query rpc = parseQuery("p_id=abc&limit=2", true);
    ASSERT_EQ(rpc.plain.size(), 1u);
    EXPECT_EQ(rpc.plain[0], (std::pair<std::string, std::string>{"p_id", "abc"}));

    // One input per refusal: a negative limit, a word, a fraction, a logic value without
    // parentheses, an empty embed name, and a filter without a known operator.
    for (const char *bad : {"limit=-1", "limit=ten", "offset=1.5", "or=a.eq.1", ".x=eq.1", "a=nonsense"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parseQuery(bad), ApiError);
    }
}

} // namespace
