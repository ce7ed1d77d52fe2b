#pragma once
// What /rest/v1 may name: the tables, columns, foreign keys and functions of
// the exposed schema, read from pg_catalog and cached for the process.

#include <libpq-fe.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gw::rest {

struct ColumnInfo {
    std::string name;
    std::string type; // format_type(), safe to write into SQL
    bool hasDefault = false;
    bool notNull = false;
};

struct TableInfo {
    std::string name;
    std::vector<ColumnInfo> columns;
    std::vector<std::string> primaryKey;
    const ColumnInfo *column(const std::string &n) const;
};

struct ForeignKeyInfo {
    std::string name;
    std::string table;
    std::vector<std::string> columns;
    std::string refTable;
    std::vector<std::string> refColumns;
};

struct FunctionArg {
    std::string name;
    std::string type; // format_type()
    bool hasDefault = false;
};

struct FunctionInfo {
    std::string name;
    std::vector<FunctionArg> args; // input arguments in order
    bool returnsSet = false;
    bool returnsVoid = false;
    bool returnsComposite = false;
    char volatility = 'v'; // i, s or v
};

struct Catalog {
    std::string schema = "public";
    std::map<std::string, TableInfo> tables;
    std::vector<ForeignKeyInfo> foreignKeys;
    std::multimap<std::string, FunctionInfo> functions;

    const TableInfo *table(const std::string &n) const;
};

// Reads the catalogue of the exposed schema through conn. Throws std::runtime_error.
std::shared_ptr<const Catalog> loadCatalog(PGconn *conn);

// The process-wide cached catalogue; loads it on first use.
std::shared_ptr<const Catalog> cachedCatalog(PGconn *conn);
// Loads again (after a name was not found) and replaces the cache, unless
// the cache was loaded less than kMinReloadInterval ago: then it is returned.
inline constexpr std::chrono::milliseconds kMinReloadInterval{1000};
std::shared_ptr<const Catalog> reloadCatalog(PGconn *conn);
// How many times the catalogue was read (for tests).
std::uint64_t catalogLoads();
// Drops the cache, so the next request reads the catalogue again (after the
// database refused a name the cache still held).
void invalidateCatalog();

} // namespace gw::rest
