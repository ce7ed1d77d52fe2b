#pragma once

// Everything the module uses of the backend client.
#include "backend_client/auth.h"
#include "backend_client/client.h"
#include "backend_client/errors.h"
#include "backend_client/filter.h"
#include "backend_client/functions.h"
#include "backend_client/query.h"
#include "backend_client/realtime.h"
#include "backend_client/session.h"
#include "backend_client/session_store.h"
