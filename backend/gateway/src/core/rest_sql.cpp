/*
 * Builds the SQL text and the bound values for reads, writes and function calls. For a table, a
 * Builder turns the select tree into Nodes with aliases, joins and conditions, and the build
 * functions string their text into one Statement. Filter values, bodies and response keys travel
 * as numbered parameters, while table and column names are looked up in the catalogue and quoted.
 * Builder::root must run before rowJson and orderBy, because it creates the nodes they read.
 * Statements of the select form return the same four columns: total count, row count, body as text
 * and number of inserted rows. The size caps are checked last, on the finished statement.
 */
#include "core/rest_sql.h"

#include <boost/json.hpp>

#include <algorithm>
#include <limits>
#include <memory>
#include <set>

namespace gw::rest {

namespace json = boost::json;

namespace {

// Groups count as well as leaves: `or=(a.eq.1,b.eq.2)` makes three.
constexpr std::size_t kMaxConditions = 200;
constexpr std::size_t kMaxStatementBytes = 1u << 20;
constexpr std::size_t kMaxParams = 65535; // the protocol's limit

// A statement past the caps is refused before it is sent.
Statement checked(Statement s)
{
    // Both caps are inclusive: a text of exactly 1048576 bytes passes, and one byte more is
    // refused.
    if (s.sql.size() > kMaxStatementBytes)
        throw ApiError(errors::StatementTooLarge, {},
                       "The statement would be " + std::to_string(s.sql.size()) + " bytes, at most " +
                           std::to_string(kMaxStatementBytes) + " are allowed");
    if (s.params.size() > kMaxParams)
        throw ApiError(errors::StatementTooLarge, {},
                       "The statement would take " + std::to_string(s.params.size()) + " values, at most " +
                           std::to_string(kMaxParams) + " are allowed");
    return s;
}

std::string qualified(const Catalog &cat, const std::string &table)
{
    // Schema and table are quoted one by one, giving `"public"."orders"`; quoted together they
    // would be a single name with a dot in it.
    return quoteIdent(cat.schema) + "." + quoteIdent(table);
}

std::string joinStrings(const std::vector<std::string> &parts, const std::string &sep)
{
    // No parts give an empty string, which the code for conditions uses as the sign that there is
    // nothing to filter.
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += sep;
        out += parts[i];
    }
    return out;
}

UnknownName unknownTable(const Catalog &cat, const std::string &table)
{
    return UnknownName(errors::UnknownTable,
                       "Could not find the table '" + cat.schema + "." + table + "' in the schema cache");
}

UnknownName unknownColumn(const std::string &table, const std::string &column)
{
    return UnknownName(400, "42703", "column " + table + "." + column + " does not exist");
}

UnknownName unknownBodyColumn(const std::string &table, const std::string &column)
{
    return UnknownName(errors::UnknownBodyColumn,
                       "Could not find the '" + column + "' column of '" + table + "' in the schema cache");
}

// One table in the statement: the root or an embed.
struct Node {
    // The plain pointers in a node lead into the Catalog and the Query, so both must outlive the
    // tree.
    const TableInfo *table = nullptr;
    // t0 for the root, then t1, t2 and so on. No two nodes share an alias, so a nested subquery
    // can name the row of its parent without hiding it.
    std::string alias;
    std::string path; // "" for the root, else keys joined by '.'
    const std::vector<SelectItem> *items = nullptr;
    // embed only
    const SelectItem *item = nullptr;
    // True when the foreign key is on the parent's side, so the value is one object or null.
    // Otherwise the value is an array.
    bool toOne = false;
    // Equalities between this node's alias and the parent's, valid only where the parent's alias
    // is in scope.
    std::string join;
    // In the order of the embed items; rowJson pairs the two lists by position.
    std::vector<std::unique_ptr<Node>> children; // one per embed item with a relationship
    std::string where;                           // filters and inner embeds, "" when none
    int refs = 0;         // conditions of the parent that ask whether this embed has rows
    std::string laterals; // LEFT JOIN LATERAL of the children that conditions name
    bool isRoot() const { return item == nullptr; }
};

// Every condition node (leaf or and/or) of every level.
std::size_t conditionCount(const std::vector<Condition> &cs)
{
    // Adds the size of this list to that of the lists below it. The recursion is as deep as the
    // logic tree, which LogicParser limits.
    std::size_t n = cs.size();
    for (const Condition &c : cs)
        n += conditionCount(c.children);
    return n;
}

// Holds what the parts of one statement share: the parameters, the alias counter and the embed
// paths seen. A method that writes a value also appends to params, so its text fits only this
// Builder's list. Text that is needed twice is kept and reused, since a second call would bind its
// values again.
class Builder {
public:
    Builder(const Catalog &cat, const Query &q) : cat_(cat), q_(q) {}

    // The entry at index i is $i+1 in the text, so entries must not be moved or removed once a
    // placeholder is written.
    std::vector<std::optional<std::string>> params;

    std::string param(std::optional<std::string> v)
    {
        // libpq sends text parameters as C strings: a NUL would cut the value short
        if (v && v->find('\0') != std::string::npos)
            throw ApiError(errors::NulInValue);
        // The value is stored before the size is read, so the first one is $1.
        params.push_back(std::move(v));
        return "$" + std::to_string(params.size());
    }
    // The cast is needed because jsonb_build_object accepts arguments of any type, and the server
    // could not tell the type of a bare placeholder there.
    std::string textParam(std::string v) { return param(std::move(v)) + "::text"; }

    const TableInfo &table(const std::string &name) const
    {
        const TableInfo *t = cat_.table(name);
        if (!t)
            throw unknownTable(cat_, name);
        return *t;
    }

    std::unique_ptr<Node> root(const TableInfo &t, const std::vector<SelectItem> &items,
                               const std::string &alias)
    {
        // Counted over all levels before any SQL is put together, so an oversized request is
        // refused before its conditions are written out.
        std::size_t conditions = 0;
        for (auto &[path, level] : q_.levels)
            conditions += conditionCount(level.filters);
        if (conditions > kMaxConditions)
            throw ApiError(errors::TooManyConditions, {},
                           "At most " + std::to_string(kMaxConditions) + " filters are allowed, there are " +
                               std::to_string(conditions));
        auto n = std::make_unique<Node>();
        n->table = &t;
        n->alias = alias;
        n->items = &items;
        resolve(*n);
        // every embed path named by a parameter must exist
        for (auto &[path, level] : q_.levels) {
            if (path.empty())
                continue;
            // usedPaths_ is filled by resolve(), so this check has to come after it. For `a.b` the
            // message names `b`.
            if (!usedPaths_.count(path)) {
                std::string last =
                    path.substr(path.rfind('.') == std::string::npos ? 0 : path.rfind('.') + 1);
                throw ApiError(errors::NotEmbedded,
                               "'" + last + "' is not an embedded resource in this request", std::nullopt,
                               "Verify that '" + last + "' is included in the 'select' query parameter.");
            }
        }
        return n;
    }

    std::string rowJson(const Node &n)
    {
        // Writes the JSON value of one row. The whole row of `*` comes first, and the chosen keys
        // are joined on with `||`, where the right side wins, so an alias equal to a column name
        // replaces that column.
        bool star = false;
        std::vector<std::string> pairs;
        std::size_t child = 0;
        for (const SelectItem &it : *n.items) {
            switch (it.kind) {
            case SelectItem::Kind::Star:
                star = true;
                break;
            case SelectItem::Kind::Column:
                if (!n.table->column(it.name))
                    throw unknownColumn(n.table->name, it.name);
                pairs.push_back(textParam(it.key()) + ", " + n.alias + "." + quoteIdent(it.name));
                break;
            case SelectItem::Kind::Embed: {
                // The index moves on for a filter-only embed too, since it has a node of its own.
                // Advancing after the break would pair later embeds with the wrong node.
                const Node &c = *n.children[child++];
                if (it.children.empty())
                    break; // filter-only embed
                // below the root an embed that conditions name is joined laterally: its value is there
                pairs.push_back(textParam(it.key()) + ", " +
                                (!n.isRoot() && c.refs > 0 ? "l" + c.alias + ".j" : embedValue(c)));
                break;
            }
            }
        }
        std::vector<std::string> parts;
        if (star)
            parts.push_back("to_jsonb(" + n.alias + ")");
        // PostgreSQL takes at most 100 arguments per function call and a pair uses two, so 120
        // pairs become calls with 50, 50 and 20.
        for (std::size_t i = 0; i < pairs.size(); i += 50) {
            std::vector<std::string> chunk(pairs.begin() + static_cast<std::ptrdiff_t>(i),
                                           pairs.begin() +
                                               static_cast<std::ptrdiff_t>(std::min(pairs.size(), i + 50)));
            parts.push_back("jsonb_build_object(" + joinStrings(chunk, ", ") + ")");
        }
        // Reached when the select list is empty or holds filter-only embeds alone: a row is then
        // an empty object.
        if (parts.empty())
            return "'{}'::jsonb";
        return joinStrings(parts, " || ");
    }

    std::string orderBy(const Node &n)
    {
        // The result begins with a space and can be appended as it is; lateral() cuts that space
        // off for its window clause. Terms name columns of this node's own table.
        auto it = q_.levels.find(n.path);
        if (it == q_.levels.end() || it->second.order.empty())
            return "";
        std::vector<std::string> terms;
        for (const OrderTerm &t : it->second.order) {
            const ColumnInfo *col = n.table->column(t.column);
            if (!col)
                throw unknownColumn(n.table->name, t.column);
            std::string s = n.alias + "." + quoteIdent(t.column) + (t.desc ? " DESC" : " ASC");
            // a NOT NULL column has no nulls to place; leaving the clause out lets a plain index serve
            if (!col->notNull && t.nulls == OrderTerm::Nulls::First)
                s += " NULLS FIRST";
            if (!col->notNull && t.nulls == OrderTerm::Nulls::Last)
                s += " NULLS LAST";
            terms.push_back(std::move(s));
        }
        return " ORDER BY " + joinStrings(terms, ", ");
    }

    std::string limitOffset(std::optional<std::int64_t> limit, std::optional<std::int64_t> offset)
    {
        std::string s;
        // The numbers are written straight into the text, which their integer type allows. An
        // offset of 0 skips nothing and is left out.
        if (limit)
            s += " LIMIT " + std::to_string(*limit);
        if (offset && *offset > 0)
            s += " OFFSET " + std::to_string(*offset);
        return s;
    }

    std::string levelLimit(const Node &n)
    {
        auto it = q_.levels.find(n.path);
        if (it == q_.levels.end())
            return "";
        return limitOffset(it->second.limit, it->second.offset);
    }

    static std::string whereClause(const std::string &cond) { return cond.empty() ? "" : " WHERE " + cond; }

    // Columns of one body object, checked against the table.
    void checkBodyColumn(const TableInfo &t, const std::string &key) const
    {
        if (!t.column(key))
            throw unknownBodyColumn(t.name, key);
    }

    const Catalog &cat() const { return cat_; }

private:
    const Catalog &cat_;
    const Query &q_;
    // Starts at 1 because the callers name the root t0.
    int aliasCount_ = 1;
    std::set<std::string> usedPaths_;

    void resolve(Node &n)
    {
        // Works from the bottom up: a child is completely resolved, with its conditions and
        // laterals, before this node's own text is written, because that text contains the
        // child's. The conditions of this node wait until all its children exist, as they may name
        // any of them.
        for (const SelectItem &it : *n.items) {
            if (it.kind != SelectItem::Kind::Embed)
                continue;
            auto c = std::make_unique<Node>();
            c->item = &it;
            c->items = &it.children;
            c->alias = "t" + std::to_string(aliasCount_++);
            c->path = n.path.empty() ? it.key() : n.path + "." + it.key();
            relate(n, *c, it);
            usedPaths_.insert(c->path);
            // parameters may also name the embed by its target instead of its alias
            if (!it.alias.empty()) {
                // With `o:orders` in the select list, `orders.limit=5` reaches the embed as long
                // as no parameter uses the path `o`. The path must change before the recursion
                // below, because the paths of the children are built from it.
                std::string byName = n.path.empty() ? it.name : n.path + "." + it.name;
                if (q_.levels.count(byName) && !q_.levels.count(c->path)) {
                    c->path = byName;
                    usedPaths_.insert(byName);
                }
            }
            resolve(*c);
            n.children.push_back(std::move(c));
        }
        // Each embed's rows are written once: the conditions of a level only
        // refer to them (copying an embed's condition into each of its
        // parent's conditions made the statement grow exponentially with depth).
        auto lv = q_.levels.find(n.path);
        // Counting runs over all conditions before any is written, because the form that
        // presence() chooses depends on the final number.
        if (lv != q_.levels.end())
            for (const Condition &c : lv->second.filters)
                countRefs(n, c);
        // An inner embed adds one condition of its own, that it has rows, so it counts as a
        // reference.
        for (auto &c : n.children)
            if (c->item->inner)
                ++c->refs;
        std::vector<std::string> shared;
        for (auto &c : n.children) {
            if (c->refs == 0)
                continue;
            // LEFT JOIN with ON true keeps the parent row when the embed has none, so a condition
            // can also ask for its absence. scope() adds these joins behind the table, which puts
            // their aliases within reach of n.where.
            if (!n.isRoot())
                n.laterals += " LEFT JOIN LATERAL (" + lateral(*c) + ") l" + c->alias + " ON true";
            else if (c->refs > 1)
                shared.push_back(exists(*c) + " AS p" + c->alias);
        }
        std::vector<std::string> conds;
        if (lv != q_.levels.end())
            for (const Condition &c : lv->second.filters)
                conds.push_back(condition(n, c));
        for (auto &c : n.children)
            if (c->item->inner)
                conds.push_back(presence(n, *c));
        n.where = joinStrings(conds, " AND ");
        // the root keeps its embeds' values lazy (after paging) in its select
        // list; an embed that several of its conditions name is checked once
        if (!shared.empty() && !n.where.empty())
            n.where = "(SELECT " + n.where + " FROM (SELECT " + joinStrings(shared, ", ") + " OFFSET 0) _x)";
    }

    void countRefs(Node &n, const Condition &c)
    {
        // Must find names as condition() and childByKey() do: a column of the table goes first,
        // then the first child whose key or name fits. If they differed, presence() could name a
        // column or join that was not written. An unknown name is passed over here and refused by
        // condition().
        for (const Condition &ch : c.children)
            countRefs(n, ch);
        if (c.kind != Condition::Kind::Leaf || n.table->column(c.column))
            return;
        for (auto &child : n.children)
            if (child->item->key() == c.column || child->item->name == c.column) {
                ++child->refs;
                return;
            }
    }

    // Whether embed c of n has rows, as n's conditions write it.
    std::string presence(const Node &n, const Node &c) const
    {
        // At the root a single reference gets the EXISTS in place, and several share the column of
        // the inner select. Below the root the lateral join answers: a to-one embed without a row
        // leaves j NULL, while for an array the aggregate yields a row in any case, so p carries
        // the answer.
        if (n.isRoot())
            return c.refs > 1 ? "_x.p" + c.alias : exists(c);
        return c.toOne ? "(l" + c.alias + ".j IS NOT NULL)" : "l" + c.alias + ".p";
    }

    std::string scope(const Node &c) const
    {
        return qualified(cat_, c.table->name) + " " + c.alias + c.laterals;
    }

    std::string exists(const Node &c) const
    {
        // Limit and offset of the embed play no part: the question is whether any row matches, not
        // whether the requested page has one.
        return "EXISTS (SELECT 1 FROM " + scope(c) + " WHERE " + c.join +
               (c.where.empty() ? "" : " AND " + c.where) + ")";
    }

    // One row per parent row: the embed's value j and, for an array, whether it has rows p.
    std::string lateral(const Node &c)
    {
        std::string from =
            " FROM " + scope(c) + " WHERE " + c.join + (c.where.empty() ? "" : " AND " + c.where);
        if (c.toOne)
            return "SELECT " + rowJson(c) + " AS j" + from + " LIMIT 1";
        std::optional<std::int64_t> limit, offset;
        if (auto it = q_.levels.find(c.path); it != q_.levels.end()) {
            limit = it->second.limit;
            offset = it->second.offset;
        }
        // Without paging the subquery puts the rows in order and the aggregate collects them, and
        // count(*) over the same rows gives p.
        if (!limit && !offset)
            return "SELECT coalesce(jsonb_agg(_e.j), '[]'::jsonb) AS j, count(*) > 0 AS p FROM (SELECT " +
                   rowJson(c) + " AS j" + from + orderBy(c) + ") _e";
        // the page of the array, while p still sees every row
        std::string order = orderBy(c);
        // Limit 10 with offset 20 keeps row numbers above 20 and up to 30. The comparison
        // subtracts instead of adding, so it cannot overflow; where the sum would pass the largest
        // 64-bit number, the upper bound is dropped, as no row number gets that far.
        std::int64_t off = offset.value_or(0);
        std::string page = "_e.n > " + std::to_string(off);
        if (limit && *limit <= std::numeric_limits<std::int64_t>::max() - off)
            page += " AND _e.n <= " + std::to_string(off + *limit);
        // The page is cut by a FILTER on the aggregate, not by LIMIT, which would take rows away
        // from count(*) as well. Without an order the window is empty and the numbering follows
        // whatever order the rows arrive in.
        return "SELECT coalesce(jsonb_agg(_e.j ORDER BY _e.n) FILTER (WHERE " + page +
               "), '[]'::jsonb) AS j, count(*) > 0 AS p FROM (SELECT " + rowJson(c) +
               " AS j, row_number() OVER (" + (order.empty() ? "" : order.substr(1)) + ") AS n" + from +
               ") _e";
    }

    std::string embedValue(const Node &c)
    {
        // A subquery in the select list, tied to the parent row by c.join. Limit and offset sit
        // inside the inner select, since outside they would apply to the single aggregated row.
        // jsonb_agg over no rows is NULL, which coalesce turns into an empty array; a to-one embed
        // without a row stays null.
        std::string from =
            " FROM " + scope(c) + " WHERE " + c.join + (c.where.empty() ? "" : " AND " + c.where);
        if (c.toOne)
            return "(SELECT " + rowJson(c) + from + " LIMIT 1)";
        return "coalesce((SELECT jsonb_agg(_e.j) FROM (SELECT " + rowJson(c) + " AS j" + from + orderBy(c) +
               levelLimit(c) + ") _e), '[]'::jsonb)";
    }

    void relate(const Node &parent, Node &child, const SelectItem &it)
    {
        // Finds the one foreign key that links parent and embed, then sets the child's table,
        // direction and join. None or several are refused, so the join never rests on a guess.
        const TableInfo &p = *parent.table;
        struct Cand {
            const ForeignKeyInfo *fk;
            bool toOne;
        };
        std::vector<Cand> cands;
        std::string targetName = it.name;
        const TableInfo *target = cat_.table(it.name);
        auto hintOk = [&](const ForeignKeyInfo &fk) {
            // Without a hint every key qualifies. A hint may be the key's name or its column on
            // either side, the latter only for keys of a single column, so a composite key is
            // picked by name.
            if (it.hint.empty())
                return true;
            if (fk.name == it.hint)
                return true;
            if (fk.columns.size() == 1 && fk.columns[0] == it.hint)
                return true;
            if (fk.refColumns.size() == 1 && fk.refColumns[0] == it.hint)
                return true;
            return false;
        };
        if (target) {
            for (const ForeignKeyInfo &fk : cat_.foreignKeys) {
                if (!hintOk(fk))
                    continue;
                // The side that holds the key decides the direction: on the parent's side it leads
                // to one row, on the other to many. For a key from a table to itself both tests
                // hold, and the first one makes it to-one.
                if (fk.table == p.name && fk.refTable == target->name)
                    cands.push_back({&fk, true});
                else if (fk.refTable == p.name && fk.table == target->name)
                    cands.push_back({&fk, false});
            }
        } else if (p.column(it.name)) {
            // an FK column of the parent names the row it references
            for (const ForeignKeyInfo &fk : cat_.foreignKeys)
                if (fk.table == p.name && fk.columns.size() == 1 && fk.columns[0] == it.name &&
                    (it.hint.empty() || fk.name == it.hint || fk.refColumns[0] == it.hint))
                    cands.push_back({&fk, true});
        }
        if (cands.empty()) {
            throw UnknownName(errors::NoRelationship,
                              "Could not find a relationship between '" + p.name + "' and '" + targetName +
                                  "' in the schema cache",
                              "Searched for a foreign key relationship between '" + p.name + "' and '" +
                                  targetName + (it.hint.empty() ? "" : "' using the hint '" + it.hint) +
                                  "' in the schema '" + cat_.schema + "', but no matches were found.");
        }
        if (cands.size() > 1) {
            ApiError e(errors::AmbiguousRelationship,
                       "Could not embed because more than one relationship was found for '" + p.name +
                           "' and '" + targetName + "'");
            json::array details;
            std::string hint = "Try changing '" + targetName + "' to one of the following: ";
            // Lists the candidates twice: as JSON details with both ends of the key, and as a
            // sentence with names ready for use, such as `'orders!fk_a', 'orders!fk_b'`.
            for (std::size_t i = 0; i < cands.size(); ++i) {
                const ForeignKeyInfo &fk = *cands[i].fk;
                details.push_back(
                    json::object{{"cardinality", cands[i].toOne ? "many-to-one" : "one-to-many"},
                                 {"embedding", p.name + " with " + (cands[i].toOne ? fk.refTable : fk.table)},
                                 {"relationship", fk.name + " using " + fk.table + "(" +
                                                      joinStrings(fk.columns, ", ") + ") and " + fk.refTable +
                                                      "(" + joinStrings(fk.refColumns, ", ") + ")"}});
                hint += (i ? ", '" : "'") + targetName + "!" + fk.name + "'";
            }
            e.detailsJson = json::serialize(details);
            e.hint = hint + ". Find the desired relationship in the 'details' key.";
            throw e;
        }
        const ForeignKeyInfo &fk = *cands[0].fk;
        child.toOne = cands[0].toOne;
        // Looked up by name again because the embed may have been named by a key column, in which
        // case target is null.
        child.table = &table(child.toOne ? fk.refTable : fk.table);
        std::vector<std::string> eqs;
        // Pairs the columns by position, so a composite key gives one equality per column, joined
        // with AND. Both column lists of a key must have the same length and order.
        for (std::size_t i = 0; i < fk.columns.size(); ++i) {
            if (child.toOne)
                eqs.push_back(child.alias + "." + quoteIdent(fk.refColumns[i]) + " = " + parent.alias + "." +
                              quoteIdent(fk.columns[i]));
            else
                eqs.push_back(child.alias + "." + quoteIdent(fk.columns[i]) + " = " + parent.alias + "." +
                              quoteIdent(fk.refColumns[i]));
        }
        child.join = joinStrings(eqs, " AND ");
    }

    const Node *childByKey(const Node &n, const std::string &key) const
    {
        for (auto &c : n.children)
            if (c->item->key() == key || c->item->name == key)
                return c.get();
        return nullptr;
    }

    std::string condition(const Node &n, const Condition &c)
    {
        // A group is written in parentheses, so a NOT in front covers all of it and an OR inside
        // does not mix with the AND around it. An empty group has the neutral value: true for and,
        // false for or.
        if (c.kind != Condition::Kind::Leaf) {
            std::vector<std::string> parts;
            for (const Condition &ch : c.children)
                parts.push_back(condition(n, ch));
            std::string s;
            if (parts.empty())
                s = c.kind == Condition::Kind::And ? "true" : "false";
            else
                s = "(" + joinStrings(parts, c.kind == Condition::Kind::And ? " AND " : " OR ") + ")";
            return c.negate ? "NOT " + s : s;
        }
        const Operation &o = c.operation;
        std::string expr;
        // A column wins over an embed of the same name. A name that is no column must be an embed,
        // and for that the one question allowed is whether it has rows.
        if (!n.table->column(c.column)) {
            const Node *emb = childByKey(n, c.column);
            if (!emb)
                throw unknownColumn(n.table->name, c.column);
            if (o.op != "is" || (o.value != "null" && o.value != "not_null"))
                throw ApiError(errors::EmbedFilterOperator);
            // The two flags cancel out: `is.null` gives NOT with the presence test, `not.is.null`
            // and `is.not_null` give the test alone, and `not.is.not_null` is back to NOT.
            bool isNull = (o.value == "null") != o.negate;
            std::string ex = presence(n, *emb);
            return isNull ? "NOT " + ex : ex;
        }
        std::string col = n.alias + "." + quoteIdent(c.column);
        expr = leaf(col, o);
        // SQL's three-valued logic applies: `a=not.eq.1` becomes NOT (a = $1), which is NULL for a
        // row where a is NULL, so that row is left out.
        return o.negate ? "NOT (" + expr + ")" : expr;
    }

    std::string leaf(const std::string &col, const Operation &o)
    {
        // Covers the operators with the plain form column, symbol, value. The others need a form
        // of their own and are dealt with before the map is asked.
        static const std::map<std::string, std::string, std::less<>> cmp = {
            {"eq", "="},   {"neq", "<>"},    {"gt", ">"},        {"gte", ">="},  {"lt", "<"},
            {"lte", "<="}, {"like", "LIKE"}, {"ilike", "ILIKE"}, {"match", "~"}, {"imatch", "~*"},
            {"cs", "@>"},  {"cd", "<@"},     {"ov", "&&"},       {"sl", "<<"},   {"sr", ">>"},
            {"nxr", "&<"}, {"nxl", "&>"},    {"adj", "-|-"}};
        const std::string &op = o.op;
        if (op == "in") {
            // SQL has no empty IN list, and nothing can be a member of one. Negated by
            // condition(), it becomes true for every row.
            if (o.list.empty())
                return "false";
            std::vector<std::string> ps;
            for (auto &v : o.list)
                ps.push_back(param(v));
            return col + " IN (" + joinStrings(ps, ", ") + ")";
        }
        if (op == "is") {
            if (o.value == "null")
                return col + " IS NULL";
            if (o.value == "not_null")
                return col + " IS NOT NULL";
            if (o.value == "true")
                return col + " IS TRUE";
            if (o.value == "false")
                return col + " IS FALSE";
            return col + " IS UNKNOWN";
        }
        // Treats NULL as an ordinary value, so unlike neq it also finds rows where the column is
        // NULL.
        if (op == "isdistinct")
            return col + " IS DISTINCT FROM " + param(o.value);
        if (op == "fts" || op == "plfts" || op == "phfts" || op == "wfts") {
            std::string fn = op == "fts"     ? "to_tsquery"
                             : op == "plfts" ? "plainto_tsquery"
                             : op == "phfts" ? "phraseto_tsquery"
                                             : "websearch_to_tsquery";
            // C++ does not fix which of the two param() calls runs first. That does no harm,
            // because the number returned belongs to the value just stored.
            std::string args = o.modifier.empty()
                                   ? param(o.value) + "::text"
                                   : param(o.modifier) + "::regconfig, " + param(o.value) + "::text";
            return col + " @@ " + fn + "(" + args + ")";
        }
        auto it = cmp.find(op);
        if (it == cmp.end())
            throw ApiError(errors::ParseFailed, "unknown operator " + op);
        // Pattern operators work on text, so the column is cast, which makes them usable on
        // numbers or dates too.
        bool textual = op == "like" || op == "ilike" || op == "match" || op == "imatch";
        std::string lhs = textual ? col + "::text" : col;
        // The value is one array literal bound as one parameter: `like(any).{a*,b*}` becomes `LIKE
        // ANY ($1::text[])` with the value `{a%,b%}`. readOpHead has let through only any and all,
        // so whatever is not all is any.
        if (!o.modifier.empty()) {
            std::string quant = o.modifier == "all" ? "ALL" : "ANY";
            std::string rhs = param(o.value);
            if (textual)
                rhs += "::text[]";
            return lhs + " " + it->second + " " + quant + "(" + rhs + ")";
        }
        std::string value = o.value;
        if (op == "ov" && !value.empty() && value.front() == '(' && value.back() == ')')
            value = "{" + value.substr(1, value.size() - 2) + "}";
        std::string rhs = param(value);
        if (textual)
            rhs += "::text";
        return lhs + " " + it->second + " " + rhs;
    }
};

std::string bodyColumn(bool head, bool singular, const std::string &rowsExpr)
{
    // The result is one aggregated value for all rows. For a singular request the CASE has no
    // ELSE, so any count other than one leaves the body NULL, and the row count next to it tells
    // none from several. In the array form no rows give `[]`.
    if (head)
        return "NULL::text";
    if (singular)
        return "CASE WHEN count(*) = 1 THEN (jsonb_agg(" + rowsExpr + ") -> 0)::text END";
    return "coalesce(jsonb_agg(" + rowsExpr + "), '[]'::jsonb)::text";
}

// The statement over rows returned by a write, as composite column pgrst_r of CTE pgrst_w.
std::string representation(Builder &b, Node &root, bool singular, bool upsert)
{
    // The returned row is unpacked into its columns under the root's alias, so text written for a
    // table called t0 works unchanged on the rows of the write. With upsert set, the CTE must also
    // deliver pgrst_ins.
    std::string row = b.rowJson(root);
    return " SELECT NULL::bigint, count(*)::bigint, " + bodyColumn(false, singular, row) + ", " +
           (upsert ? "count(*) FILTER (WHERE _w.pgrst_ins)::bigint" : "NULL::bigint") +
           " FROM pgrst_w _w, LATERAL (SELECT (_w.pgrst_r).*) " + root.alias;
}

} // namespace

std::string quoteIdent(const std::string &name)
{
    // A quote inside the name is doubled, so `a"b` becomes `"a""b"` and cannot end the identifier.
    // A NUL is dropped, since the statement would end there when passed as a C string.
    std::string out = "\"";
    for (char c : name) {
        if (c == '\0')
            continue;
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

Statement buildRead(const Catalog &cat, const std::string &table, const Query &q, const ReadOptions &o)
{
    Builder b(cat, q);
    const TableInfo &t = b.table(table);
    auto root = b.root(t, q.select, "t0");
    // Kept apart from ordering and paging because the total count uses the same text. The
    // placeholders then appear twice in the statement and refer to the same entries of params.
    std::string from = " FROM " + qualified(cat, t.name) + " t0" + Builder::whereClause(root->where);
    // A head request wants counts alone, so a constant stands in for the row and no embed is
    // built.
    std::string row = o.head ? "1" : b.rowJson(*root);
    // The root is paged by the options passed in; limits stored in q.levels are applied to embeds.
    std::string page = from + b.orderBy(*root) + b.limitOffset(o.limit, o.offset);
    // Embeds are built for every row the scan passes on, also those an OFFSET
    // then skips: pick the page's rows first and build embeds for them only.
    // With a primary key the OFFSET walk reads only the keys (an index-only scan
    // can serve it) and the page's rows are then read by key.
    if (!o.head && o.offset && *o.offset > 0) {
        if (!t.primaryKey.empty()) {
            std::vector<std::string> keys;
            for (const std::string &c : t.primaryKey)
                keys.push_back("t0." + quoteIdent(c));
            // One key column: the page's keys as an array, read by index (an IN list is
            // planned as a semi join over the whole table).
            const std::string match =
                keys.size() == 1
                    ? keys[0] + " = ANY (ARRAY(SELECT " + keys[0] + page + "))"
                    : "(" + joinStrings(keys, ", ") + ") IN (SELECT " + joinStrings(keys, ", ") + page + ")";
            // The outer select reads rows by key, in no promised order, so the ordering is
            // repeated. The filters are not: the keys already come from filtered rows. The alias
            // stays t0, which row and the order text refer to.
            page = " FROM (SELECT t0.* FROM " + qualified(cat, t.name) + " t0 WHERE " + match + ") t0" +
                   b.orderBy(*root);
        } else if (!root->children.empty()) {
            // Without a primary key whole rows are paged in the subquery. If there are no embeds
            // either, nothing costly hangs on a skipped row and the plain form stays.
            page = " FROM (SELECT t0.*" + page + ") t0" + b.orderBy(*root);
        }
    }
    Statement s;
    // The first column counts all rows that pass the filters, or is NULL when no count is asked
    // for; the second counts the rows of this page.
    s.sql = "SELECT " + (o.count ? "(SELECT count(*) " + from + ")" : std::string("NULL")) +
            "::bigint, count(*)::bigint, " + bodyColumn(o.head, o.singular, "_s.j") +
            ", NULL::bigint FROM (SELECT " + row + " AS j" + page + ") _s";
    s.params = std::move(b.params);
    return checked(std::move(s));
}

Statement buildInsert(const Catalog &cat, const std::string &table, const Query &q, const json::value &body,
                      const WriteOptions &o)
{
    Builder b(cat, q);
    const TableInfo &t = b.table(table);
    // A single object becomes an array of one row, so the code below has one shape to deal with.
    json::array rows;
    if (body.is_object())
        rows.push_back(body);
    else if (body.is_array())
        rows = body.as_array();
    else
        throw ApiError(errors::InvalidJson);

    std::vector<std::string> cols;
    // A given column list decides alone: other keys in the body are ignored, and rows may differ
    // in their keys.
    if (q.columns) {
        cols = *q.columns;
        for (auto &c : cols)
            b.checkBodyColumn(t, c);
    } else {
        std::vector<std::string> first;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (!rows[i].is_object())
                throw ApiError(errors::InvalidJson);
            std::vector<std::string> keys;
            for (auto &kv : rows[i].as_object())
                keys.emplace_back(kv.key());
            // Sorting makes the comparison independent of key order: `{"a":1,"b":2}` and
            // `{"b":3,"a":4}` agree. The rows must have equal keys because one column list serves
            // them all.
            std::sort(keys.begin(), keys.end());
            if (i == 0)
                first = keys;
            else if (keys != first)
                throw ApiError(errors::KeysMismatch);
        }
        for (auto &kv : rows.empty() ? json::object() : rows[0].as_object())
            cols.emplace_back(kv.key());
        for (auto &c : cols)
            b.checkBodyColumn(t, c);
    }
    // With a given column list the loop above did not run, so the rows are checked here, before
    // as_object() is called on them.
    for (auto &r : rows)
        if (!r.is_object())
            throw ApiError(errors::InvalidJson);

    std::vector<std::string> qcols;
    for (auto &c : cols)
        qcols.push_back(quoteIdent(c));
    std::string target = qualified(cat, t.name);
    std::string ins = "INSERT INTO " + target + " AS t0 ";
    if (cols.empty()) {
        // rows of defaults only
        std::vector<std::string> values;
        if (rows.size() == 1) {
            ins += "DEFAULT VALUES";
        } else {
            // an empty column list cannot be written as VALUES; take the first column's default
            if (t.columns.empty())
                throw ApiError(errors::InvalidJson);
            ins += "(" + quoteIdent(t.columns[0].name) + ") VALUES ";
            for (std::size_t i = 0; i < rows.size(); ++i)
                values.push_back("(DEFAULT)");
            ins += joinStrings(values, ", ");
        }
    } else if (o.missingDefault) {
        std::vector<std::string> values;
        for (auto &r : rows) {
            // DEFAULT can stand only in a VALUES list, so the rows are written out one by one. For
            // columns a and b, the row `{"a":1}` gives the record's field "a" and then DEFAULT.
            // The whole row is a single parameter, and its cells refer to the same number.
            std::string p = b.param(json::serialize(r));
            std::vector<std::string> cells;
            for (auto &c : cols) {
                if (r.as_object().contains(c))
                    cells.push_back("(json_populate_record(NULL::" + target + ", " + p + "::json))." +
                                    quoteIdent(c));
                else
                    cells.push_back("DEFAULT");
            }
            values.push_back("(" + joinStrings(cells, ", ") + ")");
        }
        ins += "(" + joinStrings(qcols, ", ") + ") VALUES " + joinStrings(values, ", ");
    } else {
        // All rows travel in one parameter, so their number does not count against the parameter
        // limit. The NULL::table argument lends the column types by which the JSON values are
        // converted; a key that a row lacks becomes NULL.
        std::string p = b.param(json::serialize(rows));
        ins += "(" + joinStrings(qcols, ", ") + ") SELECT " + joinStrings(qcols, ", ") +
               " FROM json_populate_recordset(NULL::" + target + ", " + p + "::json) _p";
    }
    if (o.upsert != Upsert::None) {
        // Without on_conflict the primary key decides which rows collide. A table that has none
        // needs the parameter.
        std::vector<std::string> conflict = q.onConflict.empty() ? t.primaryKey : q.onConflict;
        if (conflict.empty())
            throw ApiError(errors::OnConflictRequired);
        std::vector<std::string> qc;
        for (auto &c : conflict) {
            if (!t.column(c))
                throw unknownColumn(t.name, c);
            qc.push_back(quoteIdent(c));
        }
        ins += " ON CONFLICT (" + joinStrings(qc, ", ") + ")";
        std::vector<std::string> sets;
        // The conflict columns are equal in both rows by definition, so they are left out of the
        // SET list.
        for (auto &c : cols)
            if (std::find(conflict.begin(), conflict.end(), c) == conflict.end())
                sets.push_back(quoteIdent(c) + " = EXCLUDED." + quoteIdent(c));
        if (o.upsert == Upsert::Ignore || sets.empty()) {
            // with nothing to set, a merge leaves the row as it is
            if (o.upsert == Upsert::Merge) {
                // DO NOTHING would return no row for a conflict. Setting a key column to the value
                // it already has makes RETURNING deliver the existing row as well, so it is
                // counted and represented.
                sets.push_back(qc[0] + " = EXCLUDED." + qc[0]);
                ins += " DO UPDATE SET " + joinStrings(sets, ", ");
            } else {
                ins += " DO NOTHING";
            }
        } else {
            ins += " DO UPDATE SET " + joinStrings(sets, ", ");
        }
    }
    bool merge = o.upsert == Upsert::Merge;
    Statement s;
    if (o.representation) {
        // Comes after the insert text, so the response keys are numbered behind the body's
        // parameters. PostgreSQL keeps xmax at 0 in a newly inserted row, while one updated
        // through the conflict carries a transaction number; that is how pgrst_ins tells the two
        // apart.
        auto root = b.root(t, q.select, "t0");
        s.sql = "WITH pgrst_w AS (" + ins + " RETURNING t0 AS pgrst_r" +
                (merge ? ", (t0.xmax = 0) AS pgrst_ins" : "") + ")" +
                representation(b, *root, o.singular, merge);
    } else if (merge) {
        s.sql = "WITH pgrst_w AS (" + ins +
                " RETURNING (t0.xmax = 0) AS pgrst_ins) SELECT NULL::bigint, count(*)::bigint, NULL::text, "
                "count(*) FILTER (WHERE pgrst_ins)::bigint FROM pgrst_w";
    } else {
        // Nothing is returned in this form, and selectForm says that the usual four columns are
        // absent.
        s.sql = ins;
        s.selectForm = false;
    }
    s.params = std::move(b.params);
    return checked(std::move(s));
}

Statement buildUpdate(const Catalog &cat, const std::string &table, const Query &q, const json::object &body,
                      const WriteOptions &o)
{
    Builder b(cat, q);
    const TableInfo &t = b.table(table);
    std::vector<std::string> sets;
    // Only keys present in the body are set. _p has all columns of the table, with NULL for those
    // not sent, so setting more would erase data. `{"qty":3}` gives `"qty" = _p."qty"`.
    for (auto &kv : body) {
        std::string c(kv.key());
        b.checkBodyColumn(t, c);
        sets.push_back(quoteIdent(c) + " = _p." + quoteIdent(c));
    }
    // Needed even when no rows are returned, because root->where limits the update. It also stores
    // the filter values first: with `id=eq.7` and no other filter, $1 is 7 and the body is $2.
    auto root = b.root(t, q.select, "t0");
    std::string target = qualified(cat, t.name);
    std::string p = b.param(json::serialize(body));
    std::string upd = "UPDATE " + target + " AS t0 SET " + joinStrings(sets, ", ") +
                      " FROM json_populate_record(NULL::" + target + ", " + p + "::json) _p" +
                      Builder::whereClause(root->where);
    Statement s;
    if (o.representation) {
        s.sql = "WITH pgrst_w AS (" + upd + " RETURNING t0 AS pgrst_r)" +
                representation(b, *root, o.singular, false);
    } else {
        s.sql = upd;
        s.selectForm = false;
    }
    s.params = std::move(b.params);
    return checked(std::move(s));
}

Statement buildDelete(const Catalog &cat, const std::string &table, const Query &q, const WriteOptions &o)
{
    Builder b(cat, q);
    const TableInfo &t = b.table(table);
    // Runs for every delete, as the filters, including those on embeds, come from root->where; the
    // response itself is added only on request.
    auto root = b.root(t, q.select, "t0");
    std::string del = "DELETE FROM " + qualified(cat, t.name) + " AS t0" + Builder::whereClause(root->where);
    Statement s;
    if (o.representation) {
        s.sql = "WITH pgrst_w AS (" + del + " RETURNING t0 AS pgrst_r)" +
                representation(b, *root, o.singular, false);
    } else {
        s.sql = del;
        s.selectForm = false;
    }
    s.params = std::move(b.params);
    return checked(std::move(s));
}

Statement buildRpc(const Catalog &cat, const std::string &fn, const json::object &args, bool readOnly)
{
    std::vector<std::string> keys;
    for (auto &kv : args)
        keys.emplace_back(kv.key());
    // Sorted for the binary searches below, which would give wrong answers on an unsorted list.
    std::sort(keys.begin(), keys.end());

    std::vector<const FunctionInfo *> matches;
    auto range = cat.functions.equal_range(fn);
    for (auto it = range.first; it != range.second; ++it) {
        const FunctionInfo &f = it->second;
        // An overload fits when it knows every key sent and each argument without a default is
        // sent. For f(a, b with a default), the keys {a} and {a, b} fit, while {b} and {a, c} do
        // not.
        bool ok = true;
        for (auto &k : keys)
            if (std::none_of(f.args.begin(), f.args.end(), [&](const FunctionArg &a) { return a.name == k; }))
                ok = false;
        for (auto &a : f.args)
            if (!a.hasDefault && !std::binary_search(keys.begin(), keys.end(), a.name))
                ok = false;
        if (ok)
            matches.push_back(&f);
    }
    std::string sig = cat.schema + "." + fn + "(" + joinStrings(keys, ", ") + ")";
    if (matches.empty())
        throw UnknownName(
            errors::UnknownFunction, "Could not find the function " + sig + " in the schema cache",
            "Searched for the function " + cat.schema + "." + fn +
                (keys.empty() ? " without parameters" : " with parameters " + joinStrings(keys, ", ")) +
                ", but no matches were found in the schema cache.");
    // Argument names are all there is to choose by, so overloads that differ only in types cannot
    // be told apart and the call is refused.
    if (matches.size() > 1)
        throw ApiError(errors::AmbiguousFunction,
                       "Could not choose the best candidate function between: " + cat.schema + "." + fn,
                       std::nullopt, "Try renaming the parameters or the function itself in the database.");
    const FunctionInfo &f = *matches[0];
    // A function marked volatile may change data, so a read-only call accepts the stable and
    // immutable ones.
    if (readOnly && f.volatility == 'v')
        throw ApiError(errors::RpcGetVolatile);

    Statement s;
    std::string call = qualified(cat, fn) + "(";
    std::string from;
    if (!keys.empty()) {
        std::vector<std::string> defs, named;
        // Arguments that were not sent are left out of the call, so the database fills in their
        // defaults. Names are quoted; the types come from the catalogue as SQL text and are
        // written as they are.
        for (auto &a : f.args) {
            if (!std::binary_search(keys.begin(), keys.end(), a.name))
                continue;
            defs.push_back(quoteIdent(a.name) + " " + a.type);
            named.push_back(quoteIdent(a.name) + " := _a." + quoteIdent(a.name));
        }
        // The arguments are the only parameter, hence the fixed $1. For add(a integer, b integer)
        // the source becomes `json_to_record($1::json) AS _a("a" integer, "b" integer)`, and the
        // call passes `"a" := _a."a"` and `"b" := _a."b"`.
        s.params.push_back(json::serialize(args));
        from = " FROM json_to_record($1::json) AS _a(" + joinStrings(defs, ", ") + ")";
        call += joinStrings(named, ", ");
    }
    call += ")";
    if (f.returnsVoid) {
        // LATERAL lets the call refer to _a, which stands before it in FROM. Without arguments
        // there is no _a, and the call is the only source.
        s.sql = "SELECT NULL::bigint, NULL::bigint, NULL::text, NULL::bigint" +
                (from.empty() ? " FROM " : from + ", LATERAL ") + call + " _v";
        s.returnsVoid = true;
    } else if (f.returnsSet) {
        // Tested before the composite case, so a function returning a set of rows gives an array
        // and not a single object.
        s.sql = "SELECT NULL::bigint, count(*)::bigint, coalesce(jsonb_agg(_r), '[]'::jsonb)::text, "
                "NULL::bigint" +
                (from.empty() ? " FROM " : from + ", LATERAL ") + call + " _r";
    } else if (f.returnsComposite) {
        // One object is returned, so the row count is written as the constant 1, as it is for the
        // scalar case below.
        s.sql = "SELECT NULL::bigint, 1::bigint, to_jsonb(_r)::text, NULL::bigint" +
                (from.empty() ? " FROM " : from + ", LATERAL ") + call + " _r";
    } else {
        // A scalar function is called in the select list, so from may stay empty when there are no
        // arguments.
        s.sql = "SELECT NULL::bigint, 1::bigint, to_jsonb(" + call + ")::text, NULL::bigint" + from;
    }
    return checked(std::move(s));
}

} // namespace gw::rest
