// The one Boost.JSON implementation unit of the gateway.
#include <boost/json/src.hpp>
