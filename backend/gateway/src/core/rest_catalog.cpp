/*
 * Reads the tables, foreign keys and functions of the public schema with one query and shares them
 * between threads as a read-only Catalog. cachedCatalog returns the current one or falls through
 * to reloadCatalog, which limits how often loadCatalog may query the database. Callers hold a
 * shared_ptr, so replacing or invalidating the cache never frees a catalogue still in use. Where
 * both mutexes are needed, reloadMutex is taken first and cacheMutex only for the short moments
 * that touch the cache.
 */
#include "core/rest_catalog.h"

#include <boost/json.hpp>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>

namespace gw::rest {

namespace json = boost::json;

namespace {

// The whole catalogue of the schema as one JSON document.
constexpr const char *kCatalogSql = R"SQL(
WITH ns AS (SELECT oid FROM pg_namespace WHERE nspname = 'public'),
rels AS (
  SELECT c.oid, c.relname FROM pg_class c
  WHERE c.relnamespace = (SELECT oid FROM ns) AND c.relkind IN ('r', 'v', 'm', 'p', 'f'))
SELECT json_build_object(
  'tables', (SELECT coalesce(json_agg(json_build_object(
      'name', r.relname,
      'columns', (SELECT coalesce(json_agg(json_build_object(
            'name', a.attname, 'type', format_type(a.atttypid, a.atttypmod), 'def', a.atthasdef,
            'notnull', a.attnotnull)
            ORDER BY a.attnum), '[]')
          FROM pg_attribute a WHERE a.attrelid = r.oid AND a.attnum > 0 AND NOT a.attisdropped),
      'pk', (SELECT coalesce(json_agg(a.attname ORDER BY k.o), '[]')
          FROM pg_constraint con, unnest(con.conkey) WITH ORDINALITY k(n, o)
          JOIN pg_attribute a ON a.attrelid = r.oid AND a.attnum = k.n
          WHERE con.conrelid = r.oid AND con.contype = 'p'))), '[]') FROM rels r),
  'fks', (SELECT coalesce(json_agg(json_build_object(
      'name', con.conname, 'table', c.relname, 'ref', f.relname,
      'cols', (SELECT json_agg(a.attname ORDER BY k.o) FROM unnest(con.conkey) WITH ORDINALITY k(n, o)
               JOIN pg_attribute a ON a.attrelid = con.conrelid AND a.attnum = k.n),
      'refcols', (SELECT json_agg(a.attname ORDER BY k.o) FROM unnest(con.confkey) WITH ORDINALITY k(n, o)
               JOIN pg_attribute a ON a.attrelid = con.confrelid AND a.attnum = k.n))), '[]')
      FROM pg_constraint con JOIN rels c ON c.oid = con.conrelid JOIN rels f ON f.oid = con.confrelid
      WHERE con.contype = 'f'),
  'functions', (SELECT coalesce(json_agg(json_build_object(
      'name', p.proname, 'set', p.proretset, 'void', p.prorettype = 'void'::regtype,
      'composite', t.typtype = 'c' OR p.prorettype = 'record'::regtype,
      'vol', p.provolatile, 'ndef', p.pronargdefaults,
      'args', (SELECT coalesce(json_agg(json_build_object(
            'name', coalesce(p.proargnames[k.o], ''), 'type', format_type(k.t, NULL)) ORDER BY k.o), '[]')
          FROM unnest(coalesce(p.proallargtypes, p.proargtypes::oid[])) WITH ORDINALITY k(t, o)
          WHERE coalesce(p.proargmodes[k.o], 'i') IN ('i', 'b', 'v')))), '[]')
      FROM pg_proc p JOIN pg_type t ON t.oid = p.prorettype
      WHERE p.pronamespace = (SELECT oid FROM ns) AND p.prokind = 'f')
)::text
)SQL";

// A value that is not an array gives an empty list; this covers the NULL that json_agg returns
// when it has no rows.
std::vector<std::string> strings(const json::value &v)
{
    std::vector<std::string> out;
    if (!v.is_array())
        return out;
    for (auto &s : v.as_array())
        out.emplace_back(s.as_string().c_str());
    return out;
}

// Guards cache and loadedAt, which must change together. It is never held during a query, so
// readers with a filled cache do not wait for a load.
std::mutex cacheMutex;
std::shared_ptr<const Catalog> cache;
std::chrono::steady_clock::time_point loadedAt;
std::mutex reloadMutex; // one load at a time; the others then take its result
std::atomic<std::uint64_t> loads{0};

} // namespace

// The pointer refers into this object's own list, so it is valid only while the owning catalogue
// is held. Null means there is no such column.
const ColumnInfo *TableInfo::column(const std::string &n) const
{
    for (auto &c : columns)
        if (c.name == n)
            return &c;
    return nullptr;
}

const TableInfo *Catalog::table(const std::string &n) const
{
    auto it = tables.find(n);
    return it == tables.end() ? nullptr : &it->second;
}

std::shared_ptr<const Catalog> loadCatalog(PGconn *conn)
{
    PGresult *res = PQexec(conn, kCatalogSql);
    // The query builds one document, so anything but exactly one row is a failure.
    if (PQresultStatus(res) != PGRES_TUPLES_OK || PQntuples(res) != 1) {
        // The message is copied before PQclear frees the memory it points to.
        std::string msg = PQresultErrorMessage(res);
        PQclear(res);
        throw std::runtime_error("catalogue read failed: " + msg);
    }
    // Parsing copies the text into doc, which is why the result can be cleared right after.
    json::value doc = json::parse(PQgetvalue(res, 0, 0));
    PQclear(res);

    auto cat = std::make_shared<Catalog>();
    for (auto &t : doc.at("tables").as_array()) {
        TableInfo ti;
        ti.name = t.at("name").as_string().c_str();
        for (auto &c : t.at("columns").as_array())
            ti.columns.push_back({c.at("name").as_string().c_str(), c.at("type").as_string().c_str(),
                                  c.at("def").as_bool(), c.at("notnull").as_bool()});
        ti.primaryKey = strings(t.at("pk"));
        cat->tables.emplace(ti.name, std::move(ti));
    }
    for (auto &f : doc.at("fks").as_array()) {
        ForeignKeyInfo fk;
        fk.name = f.at("name").as_string().c_str();
        fk.table = f.at("table").as_string().c_str();
        fk.refTable = f.at("ref").as_string().c_str();
        fk.columns = strings(f.at("cols"));
        fk.refColumns = strings(f.at("refcols"));
        cat->foreignKeys.push_back(std::move(fk));
    }
    for (auto &f : doc.at("functions").as_array()) {
        FunctionInfo fi;
        fi.name = f.at("name").as_string().c_str();
        fi.returnsSet = f.at("set").as_bool();
        fi.returnsVoid = f.at("void").as_bool();
        fi.returnsComposite = f.at("composite").as_bool();
        fi.volatility = f.at("vol").as_string().empty() ? 'v' : f.at("vol").as_string()[0];
        // The query delivers only arguments a caller can pass (modes i, b and v), in declaration
        // order; pure output arguments are left out. The default count below relies on that.
        for (auto &a : f.at("args").as_array())
            fi.args.push_back({a.at("name").as_string().c_str(), a.at("type").as_string().c_str(), false});
        auto ndef = static_cast<std::size_t>(f.at("ndef").to_number<std::int64_t>());
        // PostgreSQL allows defaults only on the last input arguments, so ndef is counted from the
        // end: with arguments a, b, c and ndef 2, c and then b are marked. The second bound keeps
        // the index from running below zero.
        for (std::size_t i = 0; i < ndef && i < fi.args.size(); ++i)
            fi.args[fi.args.size() - 1 - i].hasDefault = true;
        cat->functions.emplace(fi.name, std::move(fi));
    }
    return cat;
}

// The lock is released before reloading, because reloadCatalog takes cacheMutex itself and a
// std::mutex cannot be locked twice by one thread.
std::shared_ptr<const Catalog> cachedCatalog(PGconn *conn)
{
    {
        std::lock_guard lock(cacheMutex);
        if (cache)
            return cache;
    }
    return reloadCatalog(conn);
}

std::shared_ptr<const Catalog> reloadCatalog(PGconn *conn)
{
    // Threads that waited here find the fresh cache in the check below and return it without a
    // query of their own.
    std::lock_guard one(reloadMutex);
    {
        // unknown names cost at most one load per interval, however many come
        std::lock_guard lock(cacheMutex);
        // The interval applies only while a cache exists, so after invalidateCatalog the next call
        // loads at once, however recent the last load was.
        if (cache && std::chrono::steady_clock::now() - loadedAt < kMinReloadInterval)
            return cache;
    }
    // Runs without cacheMutex. If it throws, the old cache and its time stay as they were and the
    // load is not counted.
    auto fresh = loadCatalog(conn);
    ++loads;
    std::lock_guard lock(cacheMutex);
    cache = fresh;
    loadedAt = std::chrono::steady_clock::now();
    return fresh;
}

// Counts completed loads only; the atomic lets it be read without either mutex.
std::uint64_t catalogLoads()
{
    return loads.load();
}

void invalidateCatalog()
{
    std::lock_guard lock(cacheMutex);
    // Drops only the cache's own reference; requests already holding the catalogue finish with it.
    cache.reset();
}

} // namespace gw::rest
