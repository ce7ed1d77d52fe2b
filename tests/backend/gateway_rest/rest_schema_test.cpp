// Every embed and filter form the client sends, over the backend's own
// migrations: each must resolve (names, columns, one relationship) and answer 200.

#include "core/rest.h"

#include <libpq-fe.h>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Returns what the command writes to standard output. A non-zero exit throws with that output in
// the message, so a command whose errors should be seen must redirect them with 2>&1. If the shell
// cannot be started at all, the result is an empty string and nothing is thrown.
std::string runScript(const std::string &cmd)
{
    std::string out;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), static_cast<int>(buf.size()), p))
        out += buf.data();
    // pclose waits for the command and gives its exit status, so it comes after the output has
    // been read to the end.
    if (pclose(p) != 0)
        throw std::runtime_error("failed: " + cmd + "\n" + out);
    return out;
}

// One database cluster serves the whole suite through the static members, because starting and
// migrating it for each test would be slow. Requests go through get, which rolls back, so they
// leave nothing behind.
class RestSchema : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/gw-rest-db-XXXXXX";
        if (!mkdtemp(tmpl))
            return;
        dir_ = tmpl;
        std::string db = std::string(GW_DB_SCRIPT) + " ";
        std::string env = "PAGORA_DB_PORT=54399 ";
        // The assignment in env applies to a single command, so it is repeated before each of the
        // three. The && chain stops at the first failure, which makes runScript throw. Only
        // migrate sends its error output into the message.
        runScript(env + db + "init " + dir_ + "/db >/dev/null 2>&1 && " + env + db + "start " + dir_ +
                  "/db >/dev/null 2>&1 && " + env + db + "migrate " + dir_ + "/db 2>&1");
        std::string url = runScript(db + "url " + dir_ + "/db");
        // The script's output ends in a line break, which must not become part of the connection
        // string.
        while (!url.empty() && (url.back() == '\n' || url.back() == ' '))
            url.pop_back();
        conn_ = PQconnectdb(url.c_str());
        // PQconnectdb hands back an object even when connecting failed, and that object still has
        // to be released. Setting conn_ to null is how the tests learn of the failure.
        if (PQstatus(conn_) != CONNECTION_OK) {
            PQfinish(conn_);
            conn_ = nullptr;
        }
    }
    // The order matters: the connection closes first, then the server stops, and only then is the
    // directory holding its data removed. dir_ is empty if no directory was made, and then there
    // is nothing to stop or delete.
    static void TearDownTestSuite()
    {
        if (conn_)
            PQfinish(conn_);
        conn_ = nullptr;
        if (!dir_.empty()) {
            std::system((std::string(GW_DB_SCRIPT) + " stop " + dir_ + "/db >/dev/null 2>&1").c_str());
            std::error_code ec;
            // The error_code overload reports a failed removal without throwing, so cleanup cannot
            // fail the suite.
            std::filesystem::remove_all(dir_, ec);
        }
    }

    // SET LOCAL lasts until the transaction ends, so the ROLLBACK also gives the connection its
    // own role back before the next call.
    static gw::rest::Response get(const std::string &table, const std::string &query,
                                  const std::string &role = "service_role")
    {
        PQclear(PQexec(conn_, "BEGIN READ ONLY"));
        PQclear(PQexec(conn_, ("SET LOCAL ROLE " + role).c_str()));
        gw::rest::Request r;
        r.method = "GET";
        r.path = table;
        r.query = query;
        // Asking for the exact count has an effect on the status: a page shorter than the total
        // answers 206. The two forms with limit=1 therefore get 200 only while no more than one
        // row matches.
        r.headers["prefer"] = "count=exact";
        gw::rest::Response resp = gw::rest::handle(conn_, r);
        PQclear(PQexec(conn_, "ROLLBACK"));
        return resp;
    }

    static std::string dir_;
    static PGconn *conn_;
};

std::string RestSchema::dir_;
PGconn *RestSchema::conn_ = nullptr;

TEST_F(RestSchema, ClientEmbedsResolve)
{
    // Fatal, so that get never runs on a null connection.
    ASSERT_TRUE(conn_) << "the migrated cluster did not start";
    const std::string titleCols =
        "id,title,author,publisher,price,category_id,language,subject,isbn,image_url";
    struct Form {
        const char *table;
        std::string query; // percent-encoded as the client sends it
    };
    // Where two embeds of one form lead to the same table, the constraint is named to pick the
    // relationship: charges reaches profiles once by charges_user_id_fkey and once, as "recorder",
    // by charges_recorded_by_admin_id_fkey. "profiles:created_by_admin_id(...)" instead names the
    // referencing column and uses the alias for the output key.
    const Form forms[] = {
        {"book_copies", "select=*,book_titles(" + titleCols + ",categories(id,code,name,current_sequence))"},
        {"book_copies", "select=*,book_titles!inner(" + titleCols +
                            ",categories(id,code,name,current_sequence))&book_titles.category_id=eq."
                            "00000000-0000-0000-0000-000000000000"},
        {"book_copies",
         "select=accession_number,book_titles(id,title,author,category_id,language,price,"
         "categories(id,code,name))&or=(accession_number.ilike.%22%25q%25%22,location.ilike.%22%25q%25%22)"},
        {"book_copies", "select=accession_number,book_titles(title,author)"},
        {"book_titles", "select=*,categories(id,code,name,current_sequence)"},
        {"book_titles", "select=title,categories(name)"},
        {"book_titles",
         "select=id,title,categories:category_id(id,name,code),book_copies(accession_number,status)"},
        {"loans",
         "select=*,book_copies(accession_number,title_id,location,status,book_titles(id,title,author,price)),"
         "profiles!loans_user_id_fkey(id,full_name,library_id,role)&order=issue_date.desc.nullslast"},
        {"loans", "select=id,book_copies!loans_accession_number_fkey(accession_number,title_id,"
                  "book_titles(id,title,author,categories(name))),profiles!loans_user_id_fkey(full_name)"},
        {"loans",
         "select=id&or=(issue_date.gte.2025-03-01T18:30:00.000Z,return_date.gte.2025-03-01T18:30:00.000Z)"},
        {"reservations", "select=*,profiles!reservations_user_id_fkey(full_name,library_id),"
                         "book_titles!reservations_title_id_fkey(id,title,author)&status=in.(PENDING,READY)&"
                         "order=request_date.asc.nullslast"},
        {"charges", "select=*,profiles!charges_user_id_fkey(full_name,library_id),"
                    "recorder:profiles!charges_recorded_by_admin_id_fkey(id,full_name),"
                    "book_copies!charges_accession_number_fkey(accession_number,book_titles(title))"
                    "&reason=not.ilike.%25lost%25&reason=not.ilike.%25damage%25"},
        {"clearances", "select=*,profiles!clearances_user_id_fkey(full_name,library_id),"
                       "approver:profiles!clearances_approved_by_admin_id_fkey(id,full_name)&order=started_"
                       "at.desc&limit=1"},
        {"library_sessions", "select=*,profiles:created_by_admin_id(full_name)&order=starts_at.asc"},
        {"library_opening_schedules",
         "select=*,profiles:created_by_admin_id(full_name)&order=day_of_week.asc,opening_time.asc"},
        {"audit_logs",
         "select=*,profiles:admin_id(full_name,library_id)&order=timestamp.desc,id.desc"
         "&or=(action.ilike.%22%25t%25%22,entity_type.ilike.%22%25t%25%22,entity_id.ilike.%22%25t%25%22)"},
        {"notifications", "select=*,profiles!inner(full_name,role,library_id)&order=created_at.desc"},
        {"profiles", "select=id&limit=1"},
        {"profiles",
         "select=*&or=(library_id.ilike.%22%25t%25%22,full_name.ilike.%22%25t%25%22)&role=neq.ADMIN"},
    };
    for (const Form &f : forms) {
        SCOPED_TRACE(std::string(f.table) + "?" + f.query);
        gw::rest::Response r = get(f.table, f.query);
        EXPECT_EQ(r.status, 200) << r.body;
        // An empty array passes, so the tables need no rows. An error body would be an object, and
        // text that is not JSON makes parse throw.
        EXPECT_TRUE(boost::json::parse(r.body).is_array()) << r.body;
    }
}

} // namespace
