#pragma once
// The steps of a table request: plan (headers, body and paging read from the
// request; no database), the statement (rest_sql.h), its run, and the answer
// built from the plan and the statement's result.

#include "core/rest.h"
#include "core/rest_sql.h"

#include <boost/json/value.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace gw::rest {

struct Prefs {
    std::string ret;        // minimal, headers-only, representation
    std::string count;      // exact, planned, estimated
    std::string resolution; // merge-duplicates, ignore-duplicates
    std::string missing;    // default, null
};

Prefs parsePrefer(const std::string &text);

// The one row of a statement in select form, or the affected count of a command.
struct Result {
    bool selectForm = true;
    bool totalNull = true;
    std::int64_t total = 0;
    std::int64_t rows = 0;
    bool bodyNull = true;
    std::string body;
    std::int64_t inserted = 0;
};

struct ReadPlan {
    ReadOptions options;
    Prefs prefs;
};

// GET / HEAD: count, singular object and the page from limit/offset and Range.
ReadPlan planRead(const Request &req, const Query &q, const Prefs &prefs, bool singular);
Response readResponse(const ReadPlan &plan, const Result &r);

struct WritePlan {
    std::string method; // POST, PATCH, DELETE
    WriteOptions options;
    Prefs prefs;
    bool upsert = false;
    boost::json::value body;
    std::optional<Response> answered; // nothing to write: the answer without a statement
};

WritePlan planWrite(const Request &req, const Query &q, const Prefs &prefs, bool singular);
Statement buildWrite(const Catalog &cat, const std::string &table, const Query &q, const WritePlan &plan);
Response writeResponse(const WritePlan &plan, const Result &r);

} // namespace gw::rest
