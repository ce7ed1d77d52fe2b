#include "functions/functions.h"

#include "gw_types.h"

namespace gw::functions {

bool exists(const std::string& name)
{
    return name == "admin-create-user" || name == "admin-user-account-action"
        || name == "send-push-notification";
}

FunctionResult invoke(const std::string& name, const Claims&, const std::string&, const Settings&,
                      PGconn*)
{
    if (!exists(name))
        return FunctionResult{404, R"({"code":"NOT_FOUND","message":"Requested function was not found"})"};
    return FunctionResult{500, R"({"error":"Function not available yet."})"};
}

}  // namespace gw::functions
