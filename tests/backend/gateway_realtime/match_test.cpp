// The gateway's row matcher against PostgreSQL: the same filters over the
// same generated rows must give the same answers; where the matcher cannot
// tell, PostgreSQL decides, and the cases of exactly comparable types must
// never need it. The eq key the hub indexes by must find every matching row.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "local_backend.h"
#include "realtime/feed.h"
#include "realtime/filter.h"

namespace json = boost::json;
using gw::realtime::Match;
using gw::realtime::RowMatcher;
using pagora::test::LocalBackend;

namespace {

// Runs the same filters over one table twice, as SQL in PostgreSQL and through RowMatcher on the
// rows' JSON, and compares the answers row by row. The suite setup fills the table and keeps the
// column descriptions and the rows' text in static members, which the test then reads. A definite
// answer from the matcher must agree with PostgreSQL, and whether it may leave rows undecided
// depends on the case. For filters with an eq key, a matching row must also produce that key. The
// split helper cuts the joined catalogue rows into fields.
std::vector<std::string> split(const std::string &s, char sep)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    // The loop runs one step past the end so that the last field is pushed too; the size test
    // comes first and keeps s[i] in range. "a||b" gives "a", "" and "b", and an empty string gives
    // one empty field.
    for (std::size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == sep) {
            out.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    return out;
}

// The setup runs once for the suite while gtest builds a new fixture object for each test, so what
// it prepares has to live in static members.
class RowMatcherVsPostgres : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        auto &b = LocalBackend::instance();
        // Filter values without a zone are read in UTC, as on the feed's connection.
        b.sql("ALTER ROLE postgres SET timezone TO 'UTC'");
        // Columns t and tc receive the same texts in the generated rows and differ in collation,
        // which is what separates the two "text order" cases: under "C" the matcher must decide,
        // under the database collation it must not.
        b.sql(
            "CREATE TABLE public.match_probe (id int PRIMARY KEY, u uuid, t text, tc text COLLATE \"C\", "
            "i2 int2, i4 int4, i8 int8, n numeric, b boolean, tz timestamptz, ts timestamp, d date, j jsonb, "
            "f float8, vc varchar(20))");
        // Every seventh row is null but for its id; a few rows hold the extremes.
        b.sql("INSERT INTO public.match_probe SELECT g, md5(g::text)::uuid, "
              "(ARRAY['alpha','Beta','gamma','','a,b','O''Reilly','Zed','éclair'])[1 + g % 8], "
              "(ARRAY['alpha','Beta','gamma','','a,b','O''Reilly','Zed','éclair'])[1 + g % 8], "
              "(g * 37 % 21) - 10, (g * 37 % 21) - 10, (g * 37 % 21 - 10)::int8 * 1000000000000000, "
              "((g * 37 % 41) - 20) / 4.0, CASE WHEN g % 3 = 0 THEN NULL ELSE g % 2 = 0 END, "
              "timestamptz '2025-03-01 00:00:00+00' + g * interval '7 hours 13 minutes 0.125 seconds', "
              "timestamp '2025-03-01 00:00:00' + g * interval '5 hours 1 minute', date '2025-02-20' + g, "
              "jsonb_build_object('k', g % 5), g / 3.0, 'v' || (g % 4) "
              "FROM generate_series(1, 80) g");
        // Ids 7, 14 and so on up to 77 lose their values. The test relies on this rule again when
        // it takes id % 7 to tell null rows from the others, so the two must change together.
        b.sql("UPDATE public.match_probe SET u = NULL, t = NULL, tc = NULL, i2 = NULL, i4 = NULL, i8 = NULL, "
              "n = NULL, b = NULL, tz = NULL, ts = NULL, d = NULL, j = NULL, f = NULL, vc = NULL WHERE id % "
              "7 = 0");
        // Ids 101 to 103 are not multiples of 7, although the columns not listed here stay null.
        // Row 101's time is 08:00:00 UTC, one microsecond before row 102's, so a matcher that
        // drops the zone or the fraction gives a wrong answer.
        b.sql("INSERT INTO public.match_probe (id, u, i8, n, tz, t) VALUES "
              "(101, '00000000-0000-0000-0000-000000000000', 9223372036854775807, 0.10000000000000001, "
              "'2025-03-02 10:00:00+02', 'Zed'), "
              "(102, 'ffffffff-ffff-ffff-ffff-ffffffffffff', -9223372036854775808, 12345678901234567890.5, "
              "'2025-03-02 08:00:00.000001+00', 'zed'), "
              "(103, NULL, 0, -0.000, '1999-12-31 23:59:59.999999-05:30', 'gamma')");
        for (const std::string &row :
             b.sql("SELECT concat_ws('|', c.attname, c.typname, c.byte_order, c.deterministic) FROM (" +
                       std::string(gw::realtime::kColumnsSql) +
                       ") c(attname, typname, byte_order, deterministic)",
                   {"public.match_probe"})) {
            // concat_ws writes booleans as "t" and "f". It also skips nulls instead of leaving an
            // empty field, so the fixed indexes hold as long as the four selected values are not
            // null.
            auto f = split(row, '|');
            columns_.push_back({f[0], f[1], f[2] == "t", f[3] == "t"});
        }
        // The text is kept because parsing turns fractional numbers into doubles:
        // 0.10000000000000001 would become 0.1. The matcher is given both the parsed row and this
        // text.
        rows_ = b.sql("SELECT to_jsonb(r)::text FROM public.match_probe r ORDER BY id");
    }

    static std::vector<gw::realtime::Column> columns_;
    static std::vector<std::string> rows_;
};

std::vector<gw::realtime::Column> RowMatcherVsPostgres::columns_;
std::vector<std::string> RowMatcherVsPostgres::rows_;

TEST_F(RowMatcherVsPostgres, SameAnswersOverGeneratedRows)
{
    auto &b = LocalBackend::instance();
    const std::string u5 = b.sql("SELECT u::text FROM public.match_probe WHERE id = 5")[0];
    // Row 5 is not a multiple of 7, so it has a uuid. The three spellings of it must select the
    // same row, though they differ as text.
    std::string u5upper = u5;
    for (char &c : u5upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string u5bare = u5;
    u5bare.erase(std::remove(u5bare.begin(), u5bare.end(), '-'), u5bare.end());
    // Row 9 lies 64 h 57 min 1.125 s after the start of 1 March, so its text carries a fraction of
    // a second as well as a zone.
    const std::string tz9 = b.sql("SELECT tz::text FROM public.match_probe WHERE id = 9")[0];

    struct Case {
        const char *what;
        std::string filter;
        bool exact; // the matcher decides every non-null row itself
    } cases[] = {
        {"uuid eq", "u=eq." + u5, true},
        {"uuid eq in capitals", "u=eq." + u5upper, true},
        {"uuid eq without hyphens", "u=eq." + u5bare, true},
        {"uuid eq in braces: PostgreSQL reads it", "u=eq.{" + u5 + "}", false},
        {"uuid neq", "u=neq." + u5, true},
        {"uuid order", "u=lt.80000000-0000-0000-0000-000000000000", true},
        {"uuid order, bounds", "u=gte.ffffffff-ffff-ffff-ffff-ffffffffffff", true},
        {"uuid in", "u=in.(" + u5 + ",00000000-0000-0000-0000-000000000000)", true},
        {"text eq", "t=eq.alpha", true},
        {"text eq is case-sensitive", "t=eq.zed", true},
        {"text eq empty", "t=eq.", true},
        {"text eq non-ascii", "t=eq.éclair", true},
        {"text neq", "t=neq.Beta", true},
        {"text in with quoted comma and quote", "t=in.(\"a,b\",O'Reilly,Zed)", true},
        {"text order under the database collation: PostgreSQL decides", "t=lt.beta", false},
        {"text order under C", "tc=lt.beta", true},
        {"text order under C, non-ascii", "tc=gte.z", true},
        {"varchar eq", "vc=eq.v2", true},
        {"int2 lt", "i2=lt.-3", true},
        {"int4 gte with sign", "i4=gte.+5", true},
        {"int4 eq with leading zeros", "i4=eq.007", true},
        {"int4 eq with spaces: PostgreSQL reads it", "i4=eq. 7", false},
        {"int4 in", "i4=in.(-10,0,10)", true},
        {"int8 big", "i8=gt.4000000000000000", true},
        {"int8 extremes", "i8=in.(9223372036854775807,-9223372036854775808)", true},
        {"numeric eq with trailing zeros", "n=eq.2.50", true},
        {"numeric lte with exponent", "n=lte.1e0", true},
        {"numeric lt negative", "n=lt.-2.75", true},
        {"numeric more digits than a double", "n=eq.0.10000000000000001", true},
        {"numeric large", "n=gt.12345678901234567890", true},
        {"numeric zero", "n=eq.-0", true},
        {"boolean eq true", "b=eq.true", true},
        {"boolean neq f", "b=neq.f", true},
        {"boolean eq yes", "b=eq.YES", true},
        {"boolean order", "b=gt.false", true},
        {"timestamptz eq its own text", "tz=eq." + tz9, true},
        {"timestamptz gte with a zone", "tz=gte.2025-03-02 10:00:00+02", true},
        {"timestamptz lt a date alone (UTC midnight)", "tz=lt.2025-03-03", true},
        {"timestamptz with T and Z", "tz=lte.2025-03-02T08:00:00.000001Z", true},
        {"timestamptz with a half-hour zone", "tz=gt.2000-01-01 05:29:59.999999+05:30", true},
        {"timestamptz in words: PostgreSQL reads it", "tz=gt.Mar 3 2025", false},
        {"timestamp lt", "ts=lt.2025-03-04 12:30", true},
        {"timestamp eq", "ts=eq.2025-03-01 05:01:00", true},
        {"timestamp with a zone: PostgreSQL reads it", "ts=lt.2025-03-04 12:30+02", false},
        {"date in", "d=in.(2025-02-25,2025-03-01,2025-03-31)", true},
        {"date gt", "d=gt.2025-03-10", true},
        {"jsonb: PostgreSQL decides", "j=eq.{\"k\": 3}", false},
        {"float8: PostgreSQL decides", "f=gt.3", false},
        {"all of several", "i4=gt.-5,i4=lt.5,b=eq.true", true},
        {"one condition PostgreSQL decides, one true", "f=gt.3,i4=gt.-100", false},
        {"one condition PostgreSQL decides, one false: false", "f=gt.3,i4=lt.-100", true},
    };
    for (const Case &c : cases) {
        std::string error;
        auto filter = gw::realtime::parseFilter(c.filter, error);
        ASSERT_TRUE(filter) << c.what << ": " << error;
        // filterSql numbers its placeholders to go with this list, so each case starts with an
        // empty one.
        std::vector<std::string> params;
        std::string where = gw::realtime::filterSql(*filter, params);
        auto pgRows =
            b.sql("SELECT r.id::text FROM public.match_probe r WHERE " + where + " ORDER BY r.id", params);
        // Ids are held as text on both sides, so a row's id can be looked up directly in the set.
        std::set<std::string> pg(pgRows.begin(), pgRows.end());
        RowMatcher matcher(*filter, columns_);
        int unknown = 0, unknownNonNull = 0;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            json::object row = json::parse(rows_[i]).as_object();
            std::string id = std::to_string(row.at("id").as_int64());
            Match m = matcher.match(row, rows_[i]);
            // The hub finds eq filters by the row's value: it must never lose a row.
            if (auto k = matcher.eqKey(); k && pg.count(id)) {
                std::string key;
                // Unknown is accepted here because such a row is not ruled out. No would make the
                // hub pass over a row that PostgreSQL matches, and a Yes with another key would
                // look it up in the wrong place.
                Match found = matcher.rowKey(row, rows_[i], key);
                EXPECT_NE(found, Match::No) << c.what << ", row " << id;
                if (found == Match::Yes) {
                    EXPECT_EQ(key, k->value) << c.what << ", row " << id;
                }
            }
            if (m == Match::Unknown) {
                ++unknown;
                // The comparison adds 0 or 1: row 14 adds nothing, row 15 adds one.
                unknownNonNull += std::stoi(id) % 7 != 0;
                continue;
            }
            // This checks both directions: a match PostgreSQL does not have fails just like one
            // the matcher did not find.
            EXPECT_EQ(m == Match::Yes, pg.count(id) > 0)
                << c.what << " (" << c.filter << "), row " << rows_[i];
        }
        // An exact case allows no undecided row, null rows included. The others need at least one
        // undecided row outside the multiples of 7. With "f=gt.3,i4=lt.-100" the second condition
        // is false for the filled rows and settles the AND, so the case is exact despite the
        // float.
        if (c.exact)
            EXPECT_EQ(unknown, 0) << c.what << ": the matcher left rows to PostgreSQL";
        else
            EXPECT_GT(unknownNonNull, 0) << c.what << ": expected PostgreSQL to decide";
    }
}

} // namespace
