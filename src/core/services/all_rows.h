#pragma once

#include "backend_client/query.h"

#include <QCoroTask>
#include <QJsonArray>

// Every row of a read, past the hosted backend's cap of 1,000 rows per answer: asks for pages of
// `pageSize` rows with range() until a page comes back short. The first page goes alone (most
// reads fit in it); after a full one up to `inFlight` pages are asked for at once and kept in
// order. The query must be ordered on a unique key (or end its order with one) so that pages
// neither skip nor repeat rows. Raises the first error a page raises, once every page asked for
// has answered.
QCoro::Task<QJsonArray> fetchAllRows(pagora::backend::QueryBuilder query, qint64 pageSize = 1000,
                                     int inFlight = 4);
